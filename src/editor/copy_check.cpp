/*
 * Compares a block's copy with its sent text and reports the errors. copy_check_block flushes the
 * view, lets find_block set the limits, then loads each line into editor.line_buffer and has
 * copy_check_line count it. That one buffer is shared by all the loading here, so its earlier
 * contents are lost. The result goes to the status row and into the header line above the block.
 */
#include "src/editor/copy_check.h"

#include <cstdio>
#include <cstring>

#include "src/editor/check_positions.h"
#include "src/editor/editor_view.h"
#include "src/morse/morse_sender.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/header_fields.h"
#include "src/shared/line_store.h"

namespace {

void load_line(int16_t n) {
    line_store_get(line_store.xms_handle, editor.line_buffer, 80, uint32_t(uint16_t(n)) * 80u);
}

void store_line(int16_t n) {
    line_store_put(line_store.xms_handle, editor.line_buffer, 80, uint32_t(uint16_t(n)) * 80u);
}

// With 25 rows, lines top_line to top_line + 22 are visible, on screen rows 1 to 23.
bool on_screen(int16_t n) { return editor.top_line <= n && n <= editor.top_line + screen.screen_rows - 3; }

}  // namespace

// Column 0 alone tells a separator. With the cursor on one, first is the line after it and last
// the line before it, so the block is empty.
void find_block(int16_t& first, int16_t& last) {
    int16_t cursor = int16_t(editor.top_line + editor.cursor_row);
    first = 0;
    for (int16_t n = cursor; n >= 0; --n) {
        load_line(n);
        if (editor.line_buffer[0] == GLYPH_HORIZONTAL) {
            first = int16_t(n + 1);
            break;
        }
    }
    last = editor.last_line;
    for (int16_t n = cursor; n <= editor.last_line; ++n) {
        load_line(n);
        if (editor.line_buffer[0] == GLYPH_HORIZONTAL) {
            last = int16_t(n - 1);
            break;
        }
    }
}

int16_t copy_check_line(const uint8_t* line, int16_t n, int16_t& right) {
    int16_t wrong = 0;
    right = 0;
    bool visible = on_screen(n);
    int16_t row = int16_t(n - editor.top_line + 1);
    CheckLayout layout = text_layout() ? CheckLayout::line : CheckLayout::groups;
    check_line(line, layout, [&](int16_t b, uint8_t s, uint8_t, bool is_right) {
        if (is_right) ++right;
        else ++wrong;
        // Right characters are repainted too, which clears the reverse video of an earlier check.
        if (visible) screen_put_char(row, b, s, is_right ? ATTR_NORMAL : ATTR_REVERSE);
    });
    return wrong;
}

void copy_check_block() {
    editor_flush_view();
    int16_t first = 0, last = 0;
    find_block(first, last);
    int16_t errors = 0, total_right = 0;
    for (int16_t n = first; n <= last; ++n) {
        load_line(n);
        int16_t right = 0;
        errors = int16_t(errors + copy_check_line(editor.line_buffer, n, right));
        total_right = int16_t(total_right + right);
    }
    char result[24];
    std::snprintf(result, sizeof result, "E%d/%d", errors, int16_t(errors + total_right));
    // Blanks the field first, so that a shorter result leaves no tail of a longer one.
    screen_put_text(0, 28, "          ", ATTR_REVERSE);
    screen_put_text(0, 28, result, ATTR_REVERSE);

    int16_t h = int16_t(first - 1);
    if (h < 0) return;  // the document's first block has no header line
    // A visible header is changed on the screen and another in the line store, which needs a fresh
    // load because line_buffer holds the last line checked.
    if (on_screen(h)) {
        int16_t row = int16_t(h - editor.top_line + 1);
        for (int16_t c = 0; c < HEADER_RESULT_WIDTH; ++c) screen_put_char(row, int16_t(HEADER_RESULT_COLUMN + c), GLYPH_HORIZONTAL, ATTR_NORMAL);
        screen_put_text(row, HEADER_RESULT_COLUMN, result, ATTR_NORMAL);
    } else {
        load_line(h);
        std::memset(editor.line_buffer + HEADER_RESULT_COLUMN, GLYPH_HORIZONTAL, HEADER_RESULT_WIDTH);
        std::memcpy(editor.line_buffer + HEADER_RESULT_COLUMN, result, std::strlen(result));
        store_line(h);
    }
}
