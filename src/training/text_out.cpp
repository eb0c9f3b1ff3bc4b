#include "src/training/text_out.h"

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

// A fill stops reading once it has read this many characters, or has jumped this many times
// to a place that gave no word: a file of little but separators ends the run instead of
// holding the trainer. Ordinary files never come near either bound.
constexpr int32_t READ_LIMIT = 1 << 22;
constexpr int32_t FRUITLESS_LIMIT = 1 << 16;
// After this many fruitless jumps in a row, every place a jump can land on is tried once.
constexpr int32_t FRUITLESS_BEFORE_CHECK = 64;

struct FillBounds {
    bool active = false;  // only a fill is bounded; the first look at the file reads it all
    bool checked = false;
    int32_t reads = 0;
    bool exhausted = false;  // a bound was reached: reads give the end from here on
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

int seek(long offset, int whence) {
    if (pc::file_seek(text_out.text_out_stream, offset, whence) != 0) return -1;
    text_out.at_end = 0;
    return 0;
}

// The file's length in bytes, or -1; the reading position and the end indicator stay.
int32_t file_length() {
    pc::File* f = text_out.text_out_stream;
    long pos = pc::file_tell(f);
    if (pos < 0) return -1;
    int32_t length = -1;
    if (pc::file_seek(f, 0, SEEK_END) == 0) length = int32_t(pc::file_tell(f));
    pc::file_seek(f, pos, SEEK_SET);
    return length < 0 ? -1 : length;
}

// Whether some place that random_seek can choose leads word_seek to a word (or to the end,
// which ends the fill). Reads and seeks only: the random generator is not drawn.
bool some_jump_finds_a_word(int32_t length) {
    int32_t n = length / 100;
    for (int32_t b = 0; b <= 99; ++b) {
        for (int32_t c = 1; c <= 100; ++c) {
            if (seek(n * b + n / c, SEEK_SET) != 0) continue;
            int first = read_char();
            if (first < 0 || sendable(uint8_t(first))) return true;
            int second = read_char();
            if (second < 0 || sendable(uint8_t(second))) return true;
            if (n == 0) return false;  // every place is the start
        }
    }
    return false;
}

// The fillers' common loop; scrambled jumps to another word after every separator.
void fill(bool scrambled) {
    char* text = sent_text.text;
    int16_t a = 0;
    int32_t total = 0;
    bounds = FillBounds{};
    bounds.active = true;
    int32_t length = scrambled ? file_length() : 0;
    if (text_out.at_end || length == -1) {
        a = 1;  // the text will be empty
    } else {
        if (scrambled) word_seek(length);
        bool jumped = scrambled;
        int32_t fruitless = 0, in_a_row = 0;
        while (total < text_out.text_budget) {
            if (text_out.at_end) {
                if (a == 0 || bounds.exhausted) {
                    if (a == 0) a = 1;
                    break;
                }
                if (seek(0, SEEK_SET) != 0) break;  // round again from the start
            }
            auto c = uint8_t(read_char());
            bool after_jump = jumped;
            jumped = false;
            if (text_out.at_end && bounds.exhausted) continue;
            if (sendable(c)) {
                text[a++] = char(c);
                total += morse_units(c) + settings.char_space;
                in_a_row = 0;
            } else {
                // Runs of separators give one space, and the text never starts with one.
                if (a > 0 && text[a - 1] != ' ') {
                    total += settings.word_space - settings.char_space;
                    text[a++] = ' ';
                }
                if (scrambled) {
                    // A jump that lands on separators only gives no word.
                    if (after_jump && !text_out.at_end) {
                        ++fruitless;
                        ++in_a_row;
                    }
                    bool hopeless = fruitless >= FRUITLESS_LIMIT;
                    if (in_a_row >= FRUITLESS_BEFORE_CHECK && !bounds.checked) {
                        bounds.checked = true;
                        hopeless = hopeless || !some_jump_finds_a_word(length);
                    }
                    if (hopeless) {
                        bounds.exhausted = true;
                        text_out.at_end = -1;
                        continue;
                    }
                    word_seek(length);
                    jumped = true;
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
    for (;;) {
        int c = read_char();
        if (text_out.at_end) break;
        if (sendable(uint8_t(c))) {
            seek(0, SEEK_SET);
            return 0;
        }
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
        int32_t length = file_length();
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

void random_seek(int32_t length) {
    int32_t n = length / 100;
    int32_t b = random_in_range(0, 99);
    int32_t c = random_in_range(1, 100);
    if (seek(n * b + n / c, SEEK_SET) != 0) seek(0, SEEK_SET);
}

void word_seek(int32_t length) {
    random_seek(length);
    for (;;) {
        if (!sendable(uint8_t(read_char()))) return;  // just after a separator
        if (seek(-2, SEEK_CUR) != 0) {                // the word starts the file
            seek(0, SEEK_SET);
            return;
        }
    }
}

int16_t text_out_at_end() { return text_out.text_out_stream && text_out.at_end ? -1 : 0; }

void text_out_reset() {
    if (text_out.text_out_stream) pc::file_close(text_out.text_out_stream);
    text_out = TextOut{};
    bounds = FillBounds{};
}
