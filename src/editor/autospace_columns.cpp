/*
 * Converts columns by integer division; plain columns 5 (a gap) and 6 both give place 5.
 */
#include "src/editor/autospace_columns.h"

int16_t display_column(int16_t c) { return int16_t((c / 5) * 6 + c % 5); }
int16_t plain_to_autospace(int16_t p) { return int16_t(p - p / 6); }
int16_t autospace_to_plain(int16_t c) { return display_column(c); }
