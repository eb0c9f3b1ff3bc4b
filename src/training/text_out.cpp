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

// One character, or -1 at the end (a read error ends the file as well, so no loop waits for
// an end that never comes). Once the end is met, reads give -1 until a seek.
int read_char() {
    if (text_out.at_end) return -1;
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

// The fillers' common loop; scrambled jumps to another word after every separator.
void fill(bool scrambled) {
    char* text = sent_text.text;
    int16_t a = 0;
    int32_t total = 0;
    int32_t length = scrambled ? file_length() : 0;
    if (text_out.at_end || length == -1) {
        a = 1;  // the text will be empty
    } else {
        if (scrambled) word_seek(length);
        while (total < text_out.text_budget) {
            if (text_out.at_end) {
                if (a == 0) {
                    a = 1;
                    break;
                }
                if (seek(0, SEEK_SET) != 0) break;  // round again from the start
            }
            auto c = uint8_t(read_char());
            if (sendable(c)) {
                text[a++] = char(c);
                total += morse_units(c) + settings.char_space;
            } else {
                // Runs of separators give one space, and the text never starts with one.
                if (a > 0 && text[a - 1] != ' ') {
                    total += settings.word_space - settings.char_space;
                    text[a++] = ' ';
                }
                if (scrambled) word_seek(length);
            }
            if (a > SENT_TEXT_SIZE) break;
        }
    }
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
    case 0: fill_in_order(); break;
    case 1: {
        int32_t length = file_length();
        if (length != -1) random_seek(length);
        fill_in_order();
        break;
    }
    case 2: fill_scrambled(); break;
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
}
