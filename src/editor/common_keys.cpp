/*
 * Handles the keys and cell operations that do not depend on how columns are counted. The
 * AutoSpace step offers each polled key to editor_common_key first and interprets it itself only
 * on false; true with EDITOR_NOTHING means the key is used up. Cursor keys change the shared
 * editor state and then show the cursor.
 */
#include "src/editor/common_keys.h"

#include "src/editor/copy_check.h"
#include "src/editor/document_files.h"
#include "src/editor/editor_view.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_templates.h"
#include "src/shared/result_codes.h"
#include "src/shared/settings.h"
#include "src/sound/sound_keys.h"

namespace {
// The plain function keys act only without "-S"; their Alt forms always.
bool plain_function_key_off() { return settings.alt_function_keys != 0; }
}  // namespace

uint8_t copy_cell(int16_t p) { return screen_get_char(int16_t(editor.cursor_row + 1), int16_t(p + COPY_COLUMN)); }

void blank_cursor_row() {
    int16_t row = int16_t(editor.cursor_row + 1);
    for (int16_t col = 0; col < 79; ++col) screen_put_char(row, col, templates.blank_line[col], ATTR_NORMAL);
}

// Compares the whole 16-bit key, and the first alias that matches wins. Without a match the low
// byte of the key is returned.
uint8_t alias_mapped(uint16_t k, bool* mapped) {
    int16_t key = int16_t(k);
    uint8_t ch = uint8_t(k);
    if (key == aliases.alias_question) ch = '?';
    else if (key == aliases.alias_slash) ch = '/';
    else if (key == aliases.alias_comma) ch = ',';
    else if (key == aliases.alias_period) ch = '.';
    else if (key == aliases.alias_equals) ch = '=';
    else {
        if (mapped) *mapped = false;
        return ch;
    }
    if (mapped) *mapped = true;
    return ch;
}

bool editor_common_key(uint16_t k, int16_t& result) {
    result = EDITOR_NOTHING;
    int16_t rows = screen.screen_rows;
    switch (k) {
    case KEY_NONE:
    case KEY_INS:
    case KEY_DEL:
        return true;
    case KEY_ESC:
        result = EDITOR_ESC;
        return true;
    case KEY_ENTER:
        // Beyond last_line Enter only returns to column 0, so pressing it repeatedly adds no
        // distance from the text.
        if (cursor_line() > editor.last_line) {
            editor.cursor_col = 0;
        } else if (move_next_line()) {
            editor.cursor_col = 0;
        }
        editor_show_cursor();
        return true;
    case KEY_UP:
        move_prev_line();
        editor_show_cursor();
        return true;
    case KEY_DOWN:
        if (cursor_line() <= editor.last_line) move_next_line();
        editor_show_cursor();
        return true;
    case KEY_PGUP:
        // Typed characters are written to screen rows, whose line numbers depend on top_line, so
        // the flush must come before top_line changes and the redraw.
        editor_flush_view();
        // A page is the screen without two rows: with 25 rows, 23 lines, so a top_line of 10 would
        // become -13 and is held at 0.
        editor.top_line = int16_t(editor.top_line - (rows - 2));
        if (editor.top_line < 0) editor.top_line = 0;
        editor_redraw_view();
        return true;
    case KEY_PGDN:
        editor_flush_view();
        editor.top_line = int16_t(editor.top_line + (rows - 2));
        if (editor.top_line > editor.last_line) editor.top_line = editor.last_line;
        editor_redraw_view();
        return true;
    case KEY_F1:
    case KEY_ALT_F1:
        // A switched-off plain key still returns true, so the variant does not try to interpret
        // it.
        if (k == KEY_F1 && plain_function_key_off()) return true;
        editor_flush_view();
        result = EDITOR_MENU_REQUEST;
        return true;
    case KEY_F2:
    case KEY_ALT_F2:
        if (k == KEY_F2 && plain_function_key_off()) return true;
        editor_append_separator();
        return true;
    case KEY_F3:
    case KEY_ALT_F3:
        if (k == KEY_F3 && plain_function_key_off()) return true;
        editor_flush_view();
        document_save();
        return true;
    case KEY_F4:
    case KEY_ALT_F4:
        if (k == KEY_F4 && plain_function_key_off()) return true;
        // The separator is added before the flush and the save so that the saved text includes it.
        editor_append_separator();
        editor_flush_view();
        document_save();
        return true;
    case KEY_F5:
    case KEY_ALT_F5:
        if (k == KEY_F5 && plain_function_key_off()) return true;
        copy_check_block();
        return true;
    case KEY_ALT_F10:
    case KEY_CTRL_TAB:
        result = EDITOR_TEST_SLOWER;
        return true;
    default:
        return sound_key(k);
    }
}
