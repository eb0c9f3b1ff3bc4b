// Text entry fields: a short value typed into a window row, left only with Enter.
#pragma once
#include <cstdint>

// Letters A to Z and digits 0 to 9 only.
void entry_field_alnum(int16_t win, int16_t row, int16_t col, int16_t width, uint8_t attr, char* buf);
// Every printable ASCII character, space to "~".
void entry_field_text(int16_t win, int16_t row, int16_t col, int16_t width, uint8_t attr, char* buf);
