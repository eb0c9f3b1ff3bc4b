// The copy editor: one key per call, the visible document lines edited in place on the screen,
// both variants (plain and AutoSpace), the view over the line store, the test header line.
#pragma once
#include <cstdint>

// editor_step results.
constexpr int16_t EDITOR_ESC = 1;
constexpr int16_t EDITOR_NOTHING = 0;
constexpr int16_t EDITOR_TEST_FASTER = -1;
constexpr int16_t EDITOR_TEST_SAME = -2;
constexpr int16_t EDITOR_TEST_SLOWER = -3;
constexpr int16_t EDITOR_MENU_REQUEST = -4;

constexpr uint8_t GROUP_END_MARK = 27;

// mode non-zero: allocate the line buffer and load the document (result 1); 0: one step.
int16_t editor_step(int16_t mode);
int16_t editor_plain_step();
int16_t editor_autospace_step();

void editor_flush_view();
void editor_redraw_view();
void editor_show_position();
void editor_show_cursor();
void editor_append_separator();
void editor_begin_test();

// AutoSpace position (0 to 29) to copy position (0 to 35), and the two conversions of the
// cursor column when the variant changes.
int16_t display_column(int16_t c);
int16_t plain_to_autospace(int16_t p);
int16_t autospace_to_plain(int16_t c);
