// The plain variant: the copy area is 36 consecutive cells, tab stops every 6 positions.
#include "src/editor/plain_keys.h"

#include "src/editor/autospace_columns.h"
#include "src/editor/common_keys.h"
#include "src/editor/editor_view.h"
#include "src/editor/typing_lag.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/result_codes.h"
#include "src/shared/settings.h"
#include "src/shared/status_line.h"

namespace {
constexpr int16_t LAST_POSITION = 35;

// These cells belong to the page layout: typing steps over them and backspace leaves them
// standing.
bool separator_cell(uint8_t ch) { return ch == GLYPH_HORIZONTAL || ch == GLYPH_RULE_DOT; }

void move_left() {
    if (editor.cursor_col > 0) {
        editor.cursor_col -= 1;
    } else if (move_prev_line()) {
        editor.cursor_col = LAST_POSITION;
    }
}

// At the last position the cursor wraps only while its line is not past last_line, so the arrow
// gets at most one line beyond the text typed so far.
void move_right() {
    if (editor.cursor_col < LAST_POSITION) {
        editor.cursor_col += 1;
    } else if (cursor_line() <= editor.last_line && move_next_line()) {
        editor.cursor_col = 0;
    }
}

int16_t tab() {
    if (editor.test_finishing) {
        editor_show_cursor();
        return EDITOR_TEST_FASTER;
    }
    // Goes to the next multiple of 6: column 7 gives 7 + 6 - 1 = 12, and a column on a stop moves
    // a full 6. From 30 on the result is 36, which wraps to column 0.
    editor.cursor_col = int16_t(editor.cursor_col + 6 - editor.cursor_col % 6);
    if (editor.cursor_col > LAST_POSITION) {
        editor.cursor_col = 0;
        if (cursor_line() <= editor.last_line) move_next_line();
    }
    editor_show_cursor();
    return EDITOR_NOTHING;
}

int16_t shift_tab() {
    if (editor.test_finishing) {
        editor_show_cursor();
        return EDITOR_TEST_SAME;
    }
    // Goes to the start of the previous group of six: column 14 gives 14 - (2 + 6) = 6. Columns 0
    // to 5 all give -6 and wrap to the last position.
    editor.cursor_col = int16_t(editor.cursor_col - (editor.cursor_col % 6 + 6));
    if (editor.cursor_col < 0) {
        editor.cursor_col = LAST_POSITION;
        move_prev_line();
    }
    editor_show_cursor();
    return EDITOR_NOTHING;
}

void type_character(uint16_t k) {
    uint8_t ch = alias_mapped(k);
    // The lag is taken before the cursor moves, because lag_update works out the typed count from
    // the cursor's place.
    if (editor.lag_tracking) lag_update();
    int16_t line = cursor_line();
    if (line > editor.last_line) editor.last_line = line;
    if (line < line_store.document_lines) {
        // A separator keeps its glyph, but the cursor still advances, so the key is used up on
        // that cell.
        if (!separator_cell(copy_cell(editor.cursor_col))) {
            screen_put_char(int16_t(editor.cursor_row + 1), int16_t(editor.cursor_col + COPY_COLUMN), ch, ATTR_NORMAL);
        }
        if (editor.cursor_col < LAST_POSITION) {
            editor.cursor_col += 1;
        } else if (move_next_line()) {
            editor.cursor_col = 0;
        }
    }
    editor_show_cursor();
}

void backspace() {
    // The move comes first, so the cell blanked is the one the cursor lands on. On a separator
    // only the move takes effect.
    move_left();
    editor_show_cursor();
    if (separator_cell(copy_cell(editor.cursor_col))) return;
    screen_put_char(int16_t(editor.cursor_row + 1), int16_t(editor.cursor_col + COPY_COLUMN), ' ', ATTR_NORMAL);
}
}  // namespace

int16_t editor_plain_step() {
    uint16_t k = poll_key();
    int16_t result = EDITOR_NOTHING;
    if (editor_common_key(k, result)) return result;
    // Letters arrive here already folded to capitals by poll_key. Ctrl+Backspace (127) and the
    // extended keys lie above this range and go to the switch.
    if (k >= 32 && k <= 126) {
        type_character(k);
        return EDITOR_NOTHING;
    }
    switch (k) {
    case KEY_BACKSPACE:
        backspace();
        break;
    case KEY_CTRL_BACKSPACE:
        if (separator_cell(copy_cell(editor.cursor_col))) blank_cursor_row();
        break;
    case KEY_TAB:
        return tab();
    case KEY_SHIFT_TAB:
        return shift_tab();
    case KEY_LEFT:
        move_left();
        editor_show_cursor();
        break;
    case KEY_RIGHT:
        move_right();
        editor_show_cursor();
        break;
    case KEY_ALT_K:
        settings.auto_space = -1;
        show_auto_space();
        // The column is converted along with the setting: with auto space a line counts 30 copy
        // columns, here it has 36 with the gaps.
        editor.cursor_col = plain_to_autospace(editor.cursor_col);
        break;
    default:
        break;
    }
    return EDITOR_NOTHING;
}
