#include "src/training/text_out.h"

#include <array>
#include <cstdio>

#include "src/morse/morse_table.h"
#include "src/screen/keyboard.h"
#include "src/screen/windows.h"
#include "src/shared/main_screen_state.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/training/random.h"

TextOut text_out;

namespace {

// Letters of either case, figures and ? / , . = have Morse; everything else parts words.
bool sendable(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c == '?' || c == '/' || c == ',' || c == '.' || c == '=';
}

// A fill, and the first look at the file, stop reading once they have read this many
// characters; a fill stops as well when it has jumped this many times to a place that gave no
// word: a file of little but separators ends the run instead of holding the trainer. Ordinary
// files never come near either bound.
constexpr int32_t READ_LIMIT = 1 << 22;
constexpr int32_t FRUITLESS_LIMIT = 1 << 16;
// After this many fruitless jumps in a row, every place a jump can land on is tried once.
constexpr int32_t FRUITLESS_BEFORE_CHECK = 64;
// The walk back to a word's start goes no further than a test's text is long: a word longer
// than that cannot be sent whole, and the walk never reads more of it.
constexpr int32_t WALK_LIMIT = SENT_TEXT_SIZE;
// The places random_seek chooses from: b from 0 to 99, c from 1 to 100.
constexpr int LANDINGS = 100 * 100;

// What the jumps of one fill have found at each place they can land on.
enum class Landing : uint8_t { unknown, word, separators };

struct FillBounds {
    bool active = false;  // a fill or the first look is under way
    bool checked = false;
    int32_t reads = 0;
    bool exhausted = false;  // a bound was reached: reads give the end from here on
    std::array<Landing, LANDINGS> landings{};
};
FillBounds bounds;

// One character, or -1 at the end (a read error ends the file as well, so no loop waits for
// an end that never comes). Once the end is met, reads give -1 until a seek.
int read_char() {
    if (text_out.at_end) return -1;
    if (bounds.active && (bounds.exhausted || ++bounds.reads > READ_LIMIT)) {
        bounds.exhausted = true;
        text_out.at_end = -1;
        return -1;
    }
    int c = pc::file_getc(text_out.text_out_stream);
    if (c < 0) text_out.at_end = -1;
    return c;
}

int seek(int64_t offset, int whence) {
    if (pc::file_seek(text_out.text_out_stream, offset, whence) != 0) return -1;
    text_out.at_end = 0;
    return 0;
}

// The file's length in bytes, or -1; the reading position and the end indicator stay.
int64_t file_length() {
    pc::File* f = text_out.text_out_stream;
    int64_t pos = pc::file_tell(f);
    if (pos < 0) return -1;
    int64_t length = -1;
    if (pc::file_seek(f, 0, SEEK_END) == 0) length = pc::file_tell(f);
    pc::file_seek(f, pos, SEEK_SET);
    return length < 0 ? -1 : length;
}

// Where random_seek lands for the draws b and c: n × b + n / c with n the hundredth of the
// length. A file under 100 bytes has n = 0, which would put every place at its start (and
// a file that begins with two separators would give no word at all): there the place is the
// b-th hundredth of the file.
int64_t landing_position(int64_t length, int32_t b, int32_t c) {
    int64_t n = length / 100;
    if (n == 0) return length * b / 100;
    return n * b + n / c;
}

// The draws of random_seek: the landing's index, and its place.
int draw_landing(int64_t length, int64_t& position) {
    int32_t b = random_in_range(0, 99);
    int32_t c = random_in_range(1, 100);
    position = landing_position(length, b, c);
    return b * 100 + (c - 1);
}

void seek_or_start(int64_t position) {
    if (seek(position, SEEK_SET) != 0) seek(0, SEEK_SET);
}

// From just after a sendable character back to the start of its word (just after a separator),
// or to the start of the file.
void walk_back() {
    for (int32_t steps = 0; steps < WALK_LIMIT; ++steps) {
        if (seek(-2, SEEK_CUR) != 0) {  // the word starts the file
            seek(0, SEEK_SET);
            return;
        }
        if (!sendable(uint8_t(read_char()))) return;  // just after a separator
    }
}

// From position to the start of the word there: just after a separator, or the start of the
// file (word_seek's second half).
void word_start_from(int64_t position) {
    seek_or_start(position);
    int c = read_char();
    if (c >= 0 && sendable(uint8_t(c))) walk_back();
}

// Whether word_seek from position leads to a word or to the end of the file (which ends the
// fill) rather than to separators: the character there, or else the one after it. Reads and
// seeks only: the random generator is not drawn.
bool lands_on_a_word(int64_t position) {
    seek_or_start(position);
    int first = read_char();
    if (first < 0 || sendable(uint8_t(first))) return true;
    int second = read_char();
    return second < 0 || sendable(uint8_t(second));
}

Landing& landing(int index, int64_t position) {
    Landing& l = bounds.landings[size_t(index)];
    if (l == Landing::unknown) l = lands_on_a_word(position) ? Landing::word : Landing::separators;
    return l;
}

// Whether some place that random_seek can choose leads to a word (or to the end).
bool some_jump_finds_a_word(int64_t length) {
    for (int32_t b = 0; b <= 99; ++b)
        for (int32_t c = 1; c <= 100; ++c)
            if (landing(b * 100 + (c - 1), landing_position(length, b, c)) == Landing::word) return true;
    return false;
}

// The jumps of Scranble: word_seek, again and again while it lands on separators only (a jump
// gives no word there; a place found so once is not read again). False when the fill is to
// end: no place leads to a word, or too many jumps gave none.
bool jump_to_a_word(int64_t length, int32_t& fruitless) {
    for (int32_t in_a_row = 0;;) {
        int64_t position = 0;
        int index = draw_landing(length, position);
        if (landing(index, position) == Landing::word) {
            word_start_from(position);
            return true;
        }
        if (++fruitless >= FRUITLESS_LIMIT) return false;
        if (++in_a_row >= FRUITLESS_BEFORE_CHECK && !bounds.checked) {
            bounds.checked = true;
            if (!some_jump_finds_a_word(length)) return false;
        }
    }
}

// The fillers' common loop; scrambled jumps to another word after every separator.
void fill(bool scrambled) {
    char* text = sent_text.text;
    int16_t a = 0;
    int32_t total = 0;
    bounds = FillBounds{};
    bounds.active = true;
    int64_t length = scrambled ? file_length() : 0;
    int32_t fruitless = 0;
    if (text_out.at_end || length == -1) {
        a = 1;  // the text will be empty
    } else if (scrambled && !jump_to_a_word(length, fruitless)) {
        // No jump found a word: the file is used up, as when the jumps give up later.
        bounds.exhausted = true;
        text_out.at_end = -1;
        a = 1;
    } else {
        while (total < text_out.text_budget) {
            if (text_out.at_end) {
                if (a == 0 || bounds.exhausted) {
                    if (a == 0) a = 1;
                    break;
                }
                if (seek(0, SEEK_SET) != 0) break;  // round again from the start
            }
            auto c = uint8_t(read_char());
            if (text_out.at_end && bounds.exhausted) continue;
            if (sendable(c)) {
                text[a++] = char(c);
                total += morse_units(c) + settings.char_space;
            } else {
                // Runs of separators give one space, and the text never starts with one.
                if (a > 0 && text[a - 1] != ' ') {
                    total += settings.word_space - settings.char_space;
                    text[a++] = ' ';
                }
                if (scrambled && !jump_to_a_word(length, fruitless)) {
                    bounds.exhausted = true;
                    text_out.at_end = -1;
                    continue;
                }
            }
            if (a > SENT_TEXT_SIZE) break;
        }
    }
    bounds.active = false;
    // The last character stored is dropped: the text ends just before it.
    --a;
    sent_text.sent_length = a;
    sent_text.send_position = 0;
    text[a] = 0;
}

}  // namespace

int16_t text_is_usable() {
    // The first look is bounded as a fill is: a file whose first four million characters hold
    // nothing to send counts as holding nothing.
    bounds = FillBounds{};
    bounds.active = true;
    bool usable = false;
    for (;;) {
        int c = read_char();
        if (text_out.at_end) break;
        if (sendable(uint8_t(c))) {
            usable = true;
            break;
        }
    }
    bounds = FillBounds{};
    if (usable) {
        seek(0, SEEK_SET);
        return 0;
    }
    window_show(main_screen.bad_text_window, 3, 5);
    drain_keys();
    key_read();  // waits for the key
    window_hide(main_screen.bad_text_window);
    return -1;
}

void text_out_fill() {
    if (!text_out.text_out_stream) return;
    text_out.text_budget = 10 * int32_t(settings.speed) * (2 * settings.text_out_duration - 1);
    switch (settings.text_out_order) {
    case ORDER_NORMAL: fill_in_order(); break;
    case ORDER_RANDOM: {
        int64_t length = file_length();
        if (length != -1) random_seek(length);
        fill_in_order();
        break;
    }
    case ORDER_SCRAMBLE: fill_scrambled(); break;
    default: break;
    }
}

void fill_in_order() { fill(false); }

void fill_scrambled() { fill(true); }

void random_seek(int64_t length) {
    int64_t position = 0;
    draw_landing(length, position);
    seek_or_start(position);
}

void word_seek(int64_t length) {
    int64_t position = 0;
    draw_landing(length, position);
    word_start_from(position);
}

int16_t text_out_at_end() { return text_out.text_out_stream && text_out.at_end ? -1 : 0; }

void text_out_reset() {
    if (text_out.text_out_stream) pc::file_close(text_out.text_out_stream);
    text_out = TextOut{};
    bounds = FillBounds{};
}
