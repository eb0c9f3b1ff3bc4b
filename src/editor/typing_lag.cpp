/*
 * Measures how far typing trails the sender by comparing the sender's count of finished characters
 * with the cursor's place in the test's copy. Each update adds one difference to a shared total
 * and shows it, with the average, on the top row. A separate call writes the average into the line
 * just above the test as well. Without a reset between tests, earlier keystrokes stay in the
 * average.
 */
#include "src/editor/typing_lag.h"

#include <cstdio>
#include <cstring>

#include "src/morse/morse_sender.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/header_fields.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"

TypingLag typing_lag;

namespace {

void show_field(int16_t col, const char* text) {
    screen_put_text(0, col, "     ", ATTR_REVERSE);
    screen_put_text(0, col, text, ATTR_REVERSE);
}

// Needs at least one counted keystroke. The division drops the fraction: a sum of 7 over 2
// keystrokes shows 3.
int16_t average() { return int16_t(typing_lag.lag_sum / typing_lag.lag_keystrokes); }

// How many characters of the test's copy lie before the cursor.
int16_t typed_before_cursor() {
    int16_t k = int16_t(editor.top_line + editor.cursor_row - editor.test_first_line);
    int16_t col = editor.cursor_col;
    if (settings.auto_space) return int16_t(k * 30 + col);
    if (text_layout()) return int16_t(k * 36 + col);
    return int16_t(k * 30 + col - col / 6);  // the gap columns of the plain variant do not count
}

}  // namespace

void lag_reset() { typing_lag = TypingLag{}; }

void lag_update() {
    // The 1 stands for the character being typed now: 10 sent with 7 before the cursor gives 2.
    // The result is negative when that character is not yet completely sent.
    int16_t d = int16_t(morse_sender.sent_count - typed_before_cursor() - 1);
    typing_lag.lag_keystrokes = int16_t(typing_lag.lag_keystrokes + 1);
    typing_lag.lag_sum += d;
    char text[16];
    std::snprintf(text, sizeof text, "D%d", d);
    show_field(16, text);
    std::snprintf(text, sizeof text, "A%d", average());
    show_field(22, text);
}

void lag_show_average() {
    char text[16];
    if (typing_lag.lag_keystrokes == 0) std::snprintf(text, sizeof text, "A---");
    else std::snprintf(text, sizeof text, "A%d", average());
    show_field(22, text);

    int16_t h = int16_t(editor.test_first_line - 1);
    if (editor.top_line <= h && h <= editor.top_line + screen.screen_rows - 3) {
        int16_t row = int16_t(h - editor.top_line + 1);
        for (int16_t c = 0; c < HEADER_LAG_WIDTH; ++c) screen_put_char(row, int16_t(HEADER_LAG_COLUMN + c), GLYPH_HORIZONTAL, ATTR_NORMAL);
        screen_put_text(row, HEADER_LAG_COLUMN, text, ATTR_NORMAL);
    } else {
        uint32_t offset = uint32_t(uint16_t(h)) * 80u;
        line_store_get(line_store.xms_handle, editor.line_buffer, 80, offset);
        std::memset(editor.line_buffer + HEADER_LAG_COLUMN, GLYPH_HORIZONTAL, HEADER_LAG_WIDTH);
        std::memcpy(editor.line_buffer + HEADER_LAG_COLUMN, text, std::strlen(text));
        line_store_put(line_store.xms_handle, editor.line_buffer, 80, offset);
    }
}
