/*
 * Runs a small key loop that edits a fixed-width value in a window row. Both entry functions share
 * run_field and differ only in the test that decides which keys are taken. The call returns on
 * Enter alone, with the typed text in buf.
 */
#include "src/editor/entry_field.h"

#include "pc/pc.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"

namespace {

// Lower-case letters are refused, not converted.
bool accepts_alnum(uint16_t k) { return (k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9'); }
bool accepts_text(uint16_t k) { return k >= 32 && k <= 126; }

void show_field(int16_t win, int16_t row, int16_t col, uint8_t attr, const char* buf, int16_t pos) {
    window_put_text(win, row, col, buf, attr);
    window_refresh(win);
    window_set_cursor(win, row, int16_t(col + pos));
}

// The field is redrawn in full after each change: the typed characters, then blanks.
void run_field(int16_t win, int16_t row, int16_t col, int16_t width, uint8_t attr, char* buf,
               bool (*accepts)(uint16_t)) {
    cursor_save();
    cursor_show();
    // buf needs width + 1 bytes, and what it held before is lost.
    for (int16_t i = 0; i < width; ++i) buf[i] = ' ';
    buf[width] = 0;
    int16_t pos = 0;
    show_field(win, row, col, attr, buf, pos);
    for (;;) {
        uint16_t k = poll_key();
        if (k == KEY_NONE) {
            pc::idle(1000000);  // 1 ms: the processor rests until a key comes
            continue;
        }
        if (k == KEY_BACKSPACE) {
            if (pos > 0) {
                --pos;
                buf[pos] = ' ';
                show_field(win, row, col, attr, buf, pos);
            }
        } else if (k == KEY_ENTER) {
            // Ends the text at the cursor, dropping the blanks behind it; Enter with nothing typed
            // gives an empty string.
            buf[pos] = 0;
            break;
        } else if (pos < width && accepts(k)) {
            buf[pos] = char(k);
            ++pos;
            show_field(win, row, col, attr, buf, pos);
        }
    }
    cursor_restore();
}

}  // namespace

void entry_field_alnum(int16_t win, int16_t row, int16_t col, int16_t width, uint8_t attr, char* buf) {
    run_field(win, row, col, width, attr, buf, accepts_alnum);
}

void entry_field_text(int16_t win, int16_t row, int16_t col, int16_t width, uint8_t attr, char* buf) {
    run_field(win, row, col, width, attr, buf, accepts_text);
}
