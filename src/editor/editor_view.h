// The copy editor's view over the line store: the visible document lines are edited in place on
// the screen, flushed to the store and loaded back as the view moves; the test header line.
#pragma once
#include <cstdint>

// The cursor's document line, top_line + cursor_row.
int16_t cursor_line();
// Store offset of a document line.
uint32_t line_offset(int16_t line);

void view_scroll_up();
void view_scroll_down();
// Both return true when the cursor moved.
bool move_next_line();
bool move_prev_line();

void editor_flush_view();
void editor_redraw_view();
void editor_show_position();
void editor_show_cursor();
void editor_append_separator();
void editor_begin_test();
