// What both editor variants share: the cells of the cursor's row, the key aliases, and the keys
// that act alike in both.
#pragma once
#include <cstdint>

// Screen cell of the copy area under copy position p of the cursor's row.
uint8_t copy_cell(int16_t p);
// Overwrites the cursor's row, columns 0 to 78, with the blank template.
void blank_cursor_row();
// The alias mapping of a typed key; mapped tells whether one of the five aliases matched.
uint8_t alias_mapped(uint16_t k, bool* mapped = nullptr);

// Keys that act the same in both variants. Returns true when k was one of them, with its
// result in result.
bool editor_common_key(uint16_t k, int16_t& result);
