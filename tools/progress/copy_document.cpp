/*
 * Turns the raw bytes of a copy document into test records. document_lines splits the bytes into
 * fixed 80-column lines, and for_each_test then walks those lines from separator to separator. A
 * separator that read_header accepts opens a test, whose block runs to the next separator;
 * test_kind classes the block, and check_line supplies its positions. Nothing is kept between
 * calls, so the lines must be loaded before the walk.
 */
#include "tools/progress/copy_document.h"

#include <cstring>

#include "src/editor/check_positions.h"
#include "src/editor/document_line.h"
#include "src/screen/screen.h"
#include "src/shared/header_fields.h"
#include "src/shared/line_store.h"
#include "tools/progress/calendar.h"

namespace progress {

namespace {

constexpr uint8_t CTRL_Z = 0x1A;
constexpr uint8_t GROUP_END_MARK = 27;
constexpr size_t LINES_MAX = size_t(XMS_DOCUMENT_LINES) + 1;

bool is_separator(const DocumentLine& line) { return line[0] == GLYPH_HORIZONTAL; }
bool digit(uint8_t c) { return c >= '0' && c <= '9'; }
bool letter(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// A decimal number at line[i], optionally negative; i moves past it. False when none is there.
bool read_number(const uint8_t* line, int& i, int end, bool sign, int32_t& value) {
    bool negative = sign && i < end && line[i] == '-';
    int j = i + (negative ? 1 : 0);
    int64_t v = 0;
    int digits = 0;
    while (j < end && digit(line[j]) && digits < 9) v = v * 10 + (line[j++] - '0'), ++digits;
    if (digits == 0 || (j < end && digit(line[j]))) return false;
    value = int32_t(negative ? -v : v);
    i = j;
    return true;
}

bool two_digits(const uint8_t* p, int& value) {
    if (!digit(p[0]) || !digit(p[1])) return false;
    value = (p[0] - '0') * 10 + (p[1] - '0');
    return true;
}

// Reads eleven characters laid out as yymmdd, a space and hhmm. The hour and minute are checked
// here, while month and day are left to days_from_date. A time of 0130 adds 1 * 60 + 30 = 90
// minutes to the day's start.
bool read_date(const uint8_t* p, int32_t& minute) {
    int yy, mm, dd, hh, mi;
    if (!two_digits(p, yy) || !two_digits(p + 2, mm) || !two_digits(p + 4, dd) || p[6] != ' ' ||
        !two_digits(p + 7, hh) || !two_digits(p + 9, mi) || hh > 23 || mi > 59)
        return false;
    int32_t days;
    if (!days_from_date(full_year(yy), mm, dd, days)) return false;
    minute = days * 24 * 60 + hh * 60 + mi;
    return true;
}

// One FNV-1a pass that takes the running hash as h, so several pieces can be chained into one
// value; their order matters.
uint64_t fnv(uint64_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Groups of five leave the sixth column blank, so offsets 5, 11, 17, 23, 29 and 35 must be spaces
// on every line. One character in such a gap makes the whole block line layout.
bool group_layout(const std::vector<DocumentLine>& lines, size_t first, size_t last) {
    for (size_t n = first; n <= last; ++n)
        for (int c = SENT_COLUMN + 5; c < SENT_COLUMN + 36; c += 6)
            if (lines[n][c] != ' ') return false;
    return true;
}

// Capitals, figures and slashes only, with at least one capital and one figure: DL1ABC/P passes,
// while PARIS and 599 do not.
bool callsign_like(const std::string& word) {
    if (word.size() < 3 || word.size() > 14) return false;
    bool letters = false, figures = false;
    for (unsigned char c : word) {
        if (letter(c)) letters = true;
        else if (digit(c)) figures = true;
        else if (c != '/') return false;
    }
    return letters && figures;
}

}  // namespace

bool typed(uint8_t copy) { return copy != ' ' && copy != GROUP_END_MARK; }

bool document_lines(const std::vector<uint8_t>& bytes, std::vector<DocumentLine>& lines, std::string& reason) {
    lines.clear();
    if (!bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr) {
        reason = "is a binary file (it holds NUL bytes)";
        return false;
    }
    // Text mode: a CR LF pair is one line feed, Ctrl+Z ends the file.
    size_t pos = 0, size = bytes.size();
    const uint8_t* b = bytes.data();
    // Ctrl+Z is not consumed, so each later call reports the end again. A CR without an LF after
    // it is passed on as it is.
    auto next = [&]() -> int {
        if (pos >= size || b[pos] == CTRL_Z) return -1;
        uint8_t c = b[pos++];
        if (c == '\r' && pos < size && b[pos] == '\n') return b[pos++];
        return c;
    };
    DocumentLine line;
    bool separator = false;
    while (lines.size() < LINES_MAX && read_document_line_from(next, line.data(), nullptr) == 0) {
        lines.push_back(line);
        separator = separator || is_separator(line);
    }
    // The lines read so far stay in the vector on this failure, so the caller must go by the
    // return value.
    if (!separator) {
        reason = "is not a copy document (it has no separator line)";
        return false;
    }
    return true;
}

// Speed and date decide whether the line is a header; a missing or unreadable lag or result only
// leaves has_lag or checked false.
bool read_header(const uint8_t* line, Header& h) {
    h = Header{};
    if (line[0] != GLYPH_HORIZONTAL || line[HEADER_SPEED_COLUMN] != 'S') return false;
    int i = HEADER_SPEED_COLUMN + 1;
    int32_t speed = 0;
    if (!read_number(line, i, HEADER_LAG_COLUMN, false, speed) || speed < 1 || speed > 9999) return false;
    if (!read_date(line + HEADER_DATE_COLUMN, h.minute)) return false;
    h.speed = int16_t(speed);

    const uint8_t* lag = line + HEADER_LAG_COLUMN;
    if (lag[0] == 'A' && !(lag[1] == '-' && lag[2] == '-' && lag[3] == '-')) {
        int j = HEADER_LAG_COLUMN + 1;
        h.has_lag = read_number(line, j, HEADER_RESULT_COLUMN + 1, true, h.lag);
    }
    if (line[HEADER_RESULT_COLUMN] == 'E') {
        int j = HEADER_RESULT_COLUMN + 1;
        // "E5/100" gives errors 5 and total 100. With "E7/5" both numbers are stored but checked
        // stays false, so they mean something only when checked is set.
        if (read_number(line, j, 79, false, h.errors) && j < 79 && line[j] == '/') {
            ++j;
            h.checked = read_number(line, j, 79, false, h.total) && h.errors <= h.total;
        }
    }
    return true;
}

TestKind test_kind(const std::vector<DocumentLine>& lines, size_t first, size_t last, bool line_layout) {
    // The 36 sent columns of each line are joined without a break, so a word that runs over a
    // line's end stays whole.
    if (line_layout) {
        std::string text;
        bool lower = false;
        for (size_t n = first; n <= last; ++n)
            for (int c = SENT_COLUMN; c < SENT_COLUMN + 36; ++c) {
                uint8_t s = lines[n][c];
                lower = lower || (s >= 'a' && s <= 'z');
                text += char(s);
            }
        if (lower) return TestKind::text;
        size_t words = 0, calls = 0;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            std::string word = text.substr(at, end - at);
            // A word with a masked character is left out of both counts, as its real form is
            // unknown.
            if (!word.empty() && word.find('*') == std::string::npos) {
                ++words;
                calls += callsign_like(word);
            }
            at = end + 1;
        }
        // At least nine in ten words must look like callsigns, in whole numbers: 9 of 10 gives 90
        // >= 90 and passes, 8 of 9 gives 80 >= 81 and fails. No countable word means text.
        return words > 0 && calls * 10 >= words * 9 ? TestKind::rufz_real : TestKind::text;
    }
    bool letters = false, figures = false, slash = false, signs = false, known = false;
    for (size_t n = first; n <= last; ++n)
        check_line(lines[n].data(), CheckLayout::groups, [&](int16_t, uint8_t s, uint8_t, bool) {
            s = check_fold(s);
            if (s == '*') return;  // still masked
            known = true;
            if (letter(s)) letters = true;
            else if (digit(s)) figures = true;
            else if (s == '/') slash = true;
            else signs = true;
        });
    // Signs outrank everything else, and a fully masked block is also a mix. After that, a slash
    // alone is enough for rufz.
    if (!known || signs) return TestKind::mix;
    if (slash || (letters && figures)) return TestKind::rufz;
    return letters ? TestKind::letter : TestKind::number;
}

void for_each_test(const std::vector<DocumentLine>& lines, uint32_t document,
                   const std::function<void(const TestRecord&, uint64_t, const std::vector<Position>&)>& found) {
    std::vector<Position> positions;
    for (size_t h = 0; h < lines.size(); ++h) {
        Header header;
        if (!is_separator(lines[h]) || !read_header(lines[h].data(), header)) continue;
        // With last starting at h, an empty block has first > last, and the loops over it do not
        // run.
        size_t first = h + 1, last = h;  // the block: up to the next separator or the end
        while (last + 1 < lines.size() && !is_separator(lines[last + 1])) ++last;

        TestRecord t;
        t.document = document;
        t.line = uint32_t(h + 1);
        t.minute = header.minute;
        t.speed = header.speed;
        t.checked = header.checked;
        t.errors = header.errors;
        t.total = header.total;
        t.has_lag = header.has_lag;
        t.lag = header.lag;

        bool line_layout = first <= last && !group_layout(lines, first, last);
        t.kind = first <= last ? test_kind(lines, first, last, line_layout) : TestKind::mix;
        CheckLayout layout = line_layout ? CheckLayout::line : CheckLayout::groups;
        // The document number and line are left out of the hash, so a test found in two documents
        // gets the same identity.
        uint64_t identity = 1469598103934665603ull;
        identity = fnv(identity, reinterpret_cast<const uint8_t*>(&header.speed), sizeof header.speed);
        identity = fnv(identity, reinterpret_cast<const uint8_t*>(&header.minute), sizeof header.minute);
        positions.clear();
        for (size_t n = first; n <= last; ++n) {
            identity = fnv(identity, lines[n].data() + SENT_COLUMN, 79 - SENT_COLUMN);
            check_line(lines[n].data(), layout, [&](int16_t, uint8_t s, uint8_t c, bool right) {
                positions.push_back(Position{s, c, right});
            });
        }
        t.sent = int32_t(positions.size());
        // The search runs back from the end to the last typed position, so blanks before it count
        // as wrong but the untyped tail does not. If the last typed index is 29, copied_to is 30
        // and wrong_to covers positions 0 to 29.
        for (size_t i = positions.size(); i > 0; --i)
            if (typed(positions[i - 1].copy)) {
                t.copied_to = int32_t(i);
                break;
            }
        for (int32_t i = 0; i < t.copied_to; ++i) t.wrong_to += !positions[size_t(i)].right;
        found(t, identity, positions);
        // The loop's increment then lands on the next separator.
        h = last;
    }
}

}  // namespace progress
