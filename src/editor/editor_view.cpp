/*
 * Treats the screen as the working copy of the visible lines: document line n stands on screen row
 * n - top_line + 1, from row 1 to the row above the status line. Scrolling stores the row that
 * leaves and loads the one that comes in; a jump needs editor_flush_view before top_line changes
 * and editor_redraw_view after it. Lines past last_line are neither stored nor loaded. The
 * transfers share editor.line_buffer, so its contents do not outlast the next one.
 */
#include "src/editor/editor_view.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "pc/pc.h"
#include "src/editor/autospace_columns.h"
#include "src/editor/typing_lag.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/header_fields.h"
#include "src/shared/line_store.h"
#include "src/shared/line_templates.h"
#include "src/shared/settings.h"

int16_t cursor_line() { return int16_t(editor.top_line + editor.cursor_row); }

uint32_t line_offset(int16_t line) { return uint32_t(uint16_t(line)) * 80u; }

namespace {
void store_put(int16_t line) {
    line_store_put(line_store.xms_handle, editor.line_buffer, 80, line_offset(line));
}
void store_get(int16_t line) {
    line_store_get(line_store.xms_handle, editor.line_buffer, 80, line_offset(line));
}
int16_t bottom_row() { return int16_t(screen.screen_rows - 2); }
}  // namespace

// The contents move up one row; the view goes one line further into the document.
void view_scroll_up() {
    int16_t rows = screen.screen_rows;
    // The top row may hold edits that exist only on screen, so it is stored before the scroll
    // overwrites it.
    if (editor.top_line <= editor.last_line) {
        screen_read_line(1, editor.line_buffer);
        store_put(editor.top_line);
    }
    screen_scroll(1, 0, bottom_row(), 79, 1, ATTR_NORMAL);
    screen_put_char(bottom_row(), BAR_COLUMN, GLYPH_VERTICAL, ATTR_NORMAL);
    editor.top_line += 1;
    int16_t incoming = int16_t(editor.top_line + rows - 3);
    if (incoming <= editor.last_line) {
        store_get(incoming);
        screen_write_line(bottom_row(), editor.line_buffer);
    }
}

// The mirror of view_scroll_up. It does not check for the start of the document: top_line must be
// above 0, as move_prev_line makes sure.
void view_scroll_down() {
    int16_t rows = screen.screen_rows;
    int16_t outgoing = int16_t(editor.top_line + rows - 3);
    if (outgoing <= editor.last_line) {
        screen_read_line(bottom_row(), editor.line_buffer);
        store_put(outgoing);
    }
    screen_scroll(1, 0, bottom_row(), 79, -1, ATTR_NORMAL);
    screen_put_char(1, BAR_COLUMN, GLYPH_VERTICAL, ATTR_NORMAL);
    editor.top_line -= 1;
    if (editor.top_line <= editor.last_line) {
        store_get(editor.top_line);
        screen_write_line(1, editor.line_buffer);
    }
}

bool move_next_line() {
    int16_t rows = screen.screen_rows;
    // The limit is the store's document_lines, not last_line, so the cursor can go below the text.
    // Only from the lowest visible row does the view scroll; cursor_row then stays and top_line
    // moves instead.
    if (editor.cursor_row < rows - 3) {
        if (cursor_line() < line_store.document_lines) {
            editor.cursor_row += 1;
            return true;
        }
        return false;
    }
    if (editor.top_line + rows - 2 < line_store.document_lines) {
        view_scroll_up();
        return true;
    }
    return false;
}

bool move_prev_line() {
    if (editor.cursor_row > 0) {
        editor.cursor_row -= 1;
        return true;
    }
    if (editor.top_line > 0) {
        view_scroll_down();
        return true;
    }
    return false;
}

// Must run while top_line still matches the screen, or the rows would be stored under other lines'
// numbers.
void editor_flush_view() {
    int16_t rows = screen.screen_rows;
    for (int16_t i = 0; i <= rows - 3; ++i) {
        int16_t line = int16_t(editor.top_line + i);
        if (line > editor.last_line) break;
        screen_read_line(int16_t(i + 1), editor.line_buffer);
        store_put(line);
    }
}

void editor_redraw_view() {
    int16_t rows = screen.screen_rows;
    // Nothing is stored first, so edits not yet flushed are lost here. Column 40 is left out of
    // both clears, which keeps the bar between the halves.
    screen_scroll(1, 0, bottom_row(), 39, 0, ATTR_NORMAL);
    screen_scroll(1, 41, bottom_row(), 79, 0, ATTR_NORMAL);
    for (int16_t i = 0; i <= rows - 3; ++i) {
        int16_t line = int16_t(editor.top_line + i);
        if (line > editor.last_line) break;
        store_get(line);
        screen_write_line(int16_t(i + 1), editor.line_buffer);
    }
    editor.cursor_col = 0;
    editor.cursor_row = 0;
    editor_show_cursor();
}

// "LLLLL:CC" on the top line, line and column counted from 1.
void editor_show_position() {
    cursor_save();
    cursor_hide();
    char text[16];
    std::snprintf(text, sizeof text, "%5d:%2d", cursor_line() + 1, editor.cursor_col + 1);
    screen_put_text(0, 0, text, ATTR_REVERSE);
    cursor_restore();
}

void editor_show_cursor() {
    editor_show_position();
    // With AutoSpace on, cursor_col counts typed positions and has to be converted to the copy
    // column it is shown in.
    int16_t c = settings.auto_space ? display_column(editor.cursor_col) : editor.cursor_col;
    cursor_set(int16_t(editor.cursor_row + 1), int16_t(c + COPY_COLUMN));
    cursor_show();
}

// A separator always goes after the end of the document; the cursor stays where it is.
void editor_append_separator() {
    int16_t rows = screen.screen_rows;
    if (editor.last_line >= line_store.document_lines) return;
    if (editor.last_line < editor.top_line + rows - 3) {
        screen_write_line(int16_t(editor.last_line - editor.top_line + 2), templates.separator_line);
        editor.last_line += 1;
        return;
    }
    editor.last_line += 1;
    // Below the view there is no row to hold it, so it goes straight to the store.
    std::memcpy(editor.line_buffer, templates.separator_line, 80);
    store_put(editor.last_line);
}

// A header line with speed and date after the document, on screen row 1, the cursor below it.
void editor_begin_test() {
    // A full document gets no header, and test_first_line keeps its old value.
    if (editor.last_line >= line_store.document_lines) {
        editor.last_line = line_store.document_lines;
        return;
    }
    lag_reset();
    editor_append_separator();
    // The new separator may so far be only on screen: the flush stores it, so that the redraw can
    // read it back as the top line.
    editor_flush_view();
    editor.top_line = editor.last_line;
    editor_redraw_view();
    editor.cursor_col = 0;
    editor.cursor_row = 1;
    editor_show_cursor();
    editor.test_first_line = int16_t(editor.top_line + editor.cursor_row);

    // Five cells are reset to the rule first, so a short text such as "S25" leaves two of them as
    // line.
    for (int16_t i = 0; i < 5; ++i) screen_put_char(1, int16_t(HEADER_SPEED_COLUMN + i), GLYPH_HORIZONTAL, ATTR_NORMAL);
    char text[16];
    std::snprintf(text, sizeof text, "S%d", settings.speed);
    screen_put_text(1, HEADER_SPEED_COLUMN, text, ATTR_NORMAL);

    time_t now = time_t(pc::calendar_time());
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[12];
    // On a result of 0 strftime leaves the array's contents undefined, so it is made an empty
    // string.
    if (std::strftime(stamp, sizeof stamp, HEADER_DATE_FORMAT, &local) == 0) stamp[0] = 0;
    screen_put_text(1, HEADER_DATE_COLUMN, stamp, ATTR_NORMAL);
}
