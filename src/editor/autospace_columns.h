// The columns of AutoSpace copy: positions 0 to 29, five to a group, shown over copy columns
// 0 to 35 with a blank after each group.
#pragma once
#include <cstdint>

// AutoSpace position (0 to 29) to copy position (0 to 35), and the two conversions of the
// cursor column when the variant changes.
int16_t display_column(int16_t c);
int16_t plain_to_autospace(int16_t p);
int16_t autospace_to_plain(int16_t c);
