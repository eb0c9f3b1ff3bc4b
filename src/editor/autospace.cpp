// The AutoSpace variant: the cursor column counts the 30 places of six five-character groups;
// the gaps between groups are skipped, Space goes on to the next group, and the group-end key
// marks a group heard short.
#include "src/editor/autospace.h"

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
constexpr int16_t LAST_PLACE = 29;
constexpr int16_t LAST_GROUP_START = 25;

// Text begins on screen row 1, because row 0 is the status row.
int16_t row() { return int16_t(editor.cursor_row + 1); }
// Document column of the cell of place c.
int16_t cell_column(int16_t c) { return int16_t(display_column(c) + COPY_COLUMN); }

void move_left() {
    if (editor.cursor_col > 0) {
        editor.cursor_col -= 1;
    } else if (move_prev_line()) {
        editor.cursor_col = LAST_PLACE;
    }
}

// At place 29 the cursor goes on only from lines up to last_line, so it cannot run further than
// the line after the text.
void move_right() {
    if (editor.cursor_col < LAST_PLACE) {
        editor.cursor_col += 1;
    } else if (cursor_line() <= editor.last_line && move_next_line()) {
        editor.cursor_col = 0;
    }
}

// While test_finishing is set the key moves nothing: it returns EDITOR_TEST_FASTER here, and
// EDITOR_TEST_SAME in previous_group.
int16_t next_group() {
    if (editor.test_finishing) {
        editor_show_cursor();
        return EDITOR_TEST_FASTER;
    }
    // Goes up to the next multiple of five: place 7 gives 7 + 5 - 2 = 10, while place 27 gives 30,
    // which is past the last group and wraps to 0.
    editor.cursor_col = int16_t(editor.cursor_col + 5 - editor.cursor_col % 5);
    if (editor.cursor_col > LAST_GROUP_START) {
        editor.cursor_col = 0;
        if (cursor_line() <= editor.last_line) move_next_line();
    }
    editor_show_cursor();
    return EDITOR_NOTHING;
}

int16_t previous_group() {
    if (editor.test_finishing) {
        editor_show_cursor();
        return EDITOR_TEST_SAME;
    }
    // Goes to the start of the group before, even from the middle of a group: 12 - (2 + 5) = 5.
    // From the first group the result is negative, 3 - 8 = -5, and the last group of the line
    // above is taken.
    editor.cursor_col = int16_t(editor.cursor_col - (editor.cursor_col % 5 + 5));
    if (editor.cursor_col < 0) {
        editor.cursor_col = LAST_GROUP_START;
        move_prev_line();
    }
    editor_show_cursor();
    return EDITOR_NOTHING;
}

void group_end() {
    int16_t line = cursor_line();
    if (editor.cursor_col % 5 == 0) {
        // On a group's first place: the mark goes into the gap before it; the cursor stays.
        int16_t d = display_column(editor.cursor_col);
        if (line > editor.last_line) editor.last_line = line;
        if (line < line_store.document_lines && screen_get_char(row(), int16_t(d + COPY_COLUMN)) != GLYPH_HORIZONTAL) {
            screen_put_char(row(), int16_t(d + 1), GROUP_END_MARK, ATTR_NORMAL);
        }
        return;
    }
    // Jumps to the fifth place so that the mark lands in the gap behind it: place 7 becomes 9, d
    // is 10, the place's cell is column 12 and the mark goes to column 13. The cursor then goes on
    // to place 10.
    editor.cursor_col = int16_t(editor.cursor_col + 4 - editor.cursor_col % 5);
    int16_t d = display_column(editor.cursor_col);
    if (line > editor.last_line) editor.last_line = line;
    if (line >= line_store.document_lines) {
        editor_show_cursor();
        return;
    }
    if (screen_get_char(row(), int16_t(d + COPY_COLUMN)) != GLYPH_HORIZONTAL) {
        screen_put_char(row(), int16_t(d + 3), GROUP_END_MARK, ATTR_NORMAL);
    }
    editor.cursor_col += 1;
    if (editor.cursor_col > LAST_GROUP_START) {
        editor.cursor_col = 0;
        move_next_line();
    }
    editor_show_cursor();
}

void type_character(uint16_t k) {
    bool mapped = false;
    uint8_t ch = alias_mapped(k, &mapped);
    // An alias match takes precedence over the group-end key. The return comes before lag_update,
    // so ending a group is not counted there as a typed character.
    if (!mapped && int16_t(k) == aliases.alias_star) {
        group_end();
        return;
    }
    if (editor.lag_tracking) lag_update();
    int16_t line = cursor_line();
    if (line > editor.last_line) editor.last_line = line;
    if (line >= line_store.document_lines) {
        editor_show_cursor();
        return;
    }
    // A cell of a separator line keeps its glyph, though the cursor still advances over it.
    if (screen_get_char(row(), cell_column(editor.cursor_col)) != GLYPH_HORIZONTAL) {
        screen_put_char(row(), cell_column(editor.cursor_col), ch, ATTR_NORMAL);
    }
    if (editor.cursor_col < LAST_PLACE) {
        // When the line move fails the cursor stays on place 29, and the next character replaces
        // this one.
        editor.cursor_col += 1;
    } else if (move_next_line()) {
        editor.cursor_col = 0;
    }
    editor_show_cursor();
}

bool blank(int16_t col) { return screen_get_char(row(), col) == ' '; }

void backspace() {
    move_left();
    // A step back ends on a fifth place only when it crossed a gap or a line end. With "AB" in
    // places 5 and 6, Backspace from 10 tries 9 and 8 and settles on 7; a full group stops at 9 at
    // once and loses its last character.
    if (editor.cursor_col % 5 == 4) {
        // A short group: back to the first blank place after its last character.
        while (true) {
            int16_t col = cell_column(editor.cursor_col);
            if (!(blank(col) && blank(int16_t(col - 1)))) break;
            editor.cursor_col -= 1;
            // The cell before a group's first place is the gap, so the search must not look
            // further left.
            if (editor.cursor_col % 5 == 0) break;
        }
    }
    editor_show_cursor();
    if (screen_get_char(row(), cell_column(editor.cursor_col)) == GLYPH_HORIZONTAL) return;
    screen_put_char(row(), cell_column(editor.cursor_col), ' ', ATTR_NORMAL);
}
}  // namespace

int16_t editor_autospace_step() {
    uint16_t k = poll_key();
    int16_t result = EDITOR_NOTHING;
    if (editor_common_key(k, result)) return result;
    switch (k) {
    case KEY_SPACE:
        // With Shift held, Space is typed as a blank into the current place instead of skipping to
        // the next group.
        if (!shift_held()) return next_group();
        type_character(k);
        return EDITOR_NOTHING;
    case KEY_TAB:
        return next_group();
    case KEY_SHIFT_TAB:
        return previous_group();
    case KEY_RIGHT:
        move_right();
        editor_show_cursor();
        return EDITOR_NOTHING;
    case KEY_LEFT:
        move_left();
        editor_show_cursor();
        return EDITOR_NOTHING;
    case KEY_BACKSPACE:
        backspace();
        return EDITOR_NOTHING;
    case KEY_CTRL_BACKSPACE:
        if (screen_get_char(row(), cell_column(editor.cursor_col)) == GLYPH_HORIZONTAL) blank_cursor_row();
        return EDITOR_NOTHING;
    case KEY_ALT_K:
        settings.auto_space = 0;
        show_auto_space();
        // The column has to change with the variant, as the same number means another cell: place
        // 7 is plain column 8.
        editor.cursor_col = autospace_to_plain(editor.cursor_col);
        return EDITOR_NOTHING;
    default:
        break;
    }
    if (k >= 33 && k <= 126) type_character(k);
    return EDITOR_NOTHING;
}
