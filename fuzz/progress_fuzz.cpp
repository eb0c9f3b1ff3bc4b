// libFuzzer target for morz-progress's reading of copy documents: any bytes as a document
// file. Whatever it holds, the record is sound: every test's copy reaches no further than its
// sent characters and its wrong ones no further than its copy, dates lie in the years a header
// can name, the character counts add up to the copy counted, the outputs are one row a test,
// and the document saved again as the trainer saves lines reads back as the same tests.
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/progress/calendar.h"
#include "tools/progress/csv_output.h"
#include "tools/progress/record_reader.h"
#include "tools/progress/summary.h"

namespace {

void property(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

const std::string& scratch() {
    static const std::string dir = [] {
        std::string d = "/dev/shm/morz-progress-fuzz-" + std::to_string(getpid());
        mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

progress::TrainingRecord read(const std::string& bytes) {
    std::string path = scratch() + "/DOC.TXT";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    progress::TrainingRecord r;
    static FILE* null = std::fopen("/dev/null", "w");
    progress::read_training_record({path}, {}, r, null);
    return r;
}

// The document lines as the trainer writes them: the cells up to the first NUL, trailing
// blanks removed but cell 0, CR LF.
std::string saved_again(const std::string& bytes) {
    std::string out, line;
    size_t lines = 0;
    for (size_t i = 0; i < bytes.size() && bytes[i] != 0x1A && lines < 13101; ++i) {
        char c = bytes[i];
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        if (c != '\n') {
            if (line.size() < 79) line += c;
            continue;
        }
        while (line.size() > 1 && line.back() == ' ') line.pop_back();
        out += line + "\r\n";
        line.clear();
        ++lines;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    progress::TrainingRecord r = read(bytes);
    int32_t earliest = 0, latest = 0;
    progress::parse_date_argument("1980-01-01", false, earliest);
    progress::parse_date_argument("2079-12-31", true, latest);
    uint64_t copied = 0;
    for (const progress::TestRecord& t : r.tests) {
        property(t.copied_to >= 0 && t.copied_to <= t.sent, "the copy reaches no further than the sent text");
        property(t.wrong_to >= 0 && t.wrong_to <= t.copied_to, "wrong characters lie within the copy");
        property(t.sent <= 13101 * 36, "no more positions than a document holds");
        property(t.minute >= earliest && t.minute <= latest, "dates from 1980 to 2079");
        property(t.speed >= 1 && t.speed <= 9999, "speeds as a header writes them");
        property(int(t.kind) >= 0 && int(t.kind) < progress::KIND_COUNT, "one of the kinds");
        property(!t.checked || (t.errors >= 0 && t.errors <= t.total), "a result of errors over total");
        property(t.error_rate() >= 0 && t.error_rate() <= 1, "an error rate from 0 to 1");
        if (t.checked) copied += uint64_t(t.copied_to);
    }
    uint64_t counted = 0;
    for (const progress::CharCounts& c : r.chars) {
        property(c.wrong + c.missed <= c.sent, "a character is wrong or missed at most as often as sent");
        counted += c.sent;
    }
    property(counted == copied, "the characters counted are the checked copy");

    progress::Summary s = progress::summarise(r, 0.05);
    std::string csv = progress::tests_csv(r);
    size_t rows = 0;
    for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
    property(rows == r.tests.size() + 1, "one row a test and the header row");
    progress::chars_csv(s);
    static FILE* null = std::fopen("/dev/null", "w");
    progress::print_summary(null, s, r, true);

    // Saved again line by line, the document holds the same tests (a file with a NUL is no
    // document at all).
    if (bytes.find('\0') != std::string::npos) {
        property(r.tests.empty() && r.documents.empty(), "a file with a NUL is skipped");
        return 0;
    }
    progress::TrainingRecord again = read(saved_again(bytes));
    property(again.tests.size() == r.tests.size(), "saved again: as many tests");
    for (size_t i = 0; i < r.tests.size() && i < again.tests.size(); ++i) {
        const progress::TestRecord &a = r.tests[i], &b = again.tests[i];
        property(a.minute == b.minute && a.speed == b.speed && a.kind == b.kind && a.sent == b.sent &&
                     a.copied_to == b.copied_to && a.wrong_to == b.wrong_to && a.errors == b.errors,
                 "saved again: the same tests");
    }
    return 0;
}
