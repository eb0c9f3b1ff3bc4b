// The Morse code table: per character code a pattern byte (start marker, then one bit per
// element, 1 = dash) and the character's length in dot units, built from common/morse_code.h.
#pragma once
#include <cstdint>

#include "common/morse_code.h"

constexpr uint8_t WORD_SPACE_PATTERN = morse_code::kWordSpace;  // the space: a word gap, no elements

struct MorseTable {
    uint8_t pattern_table[256] = {};
    int16_t units_table[256] = {};
};
extern MorseTable morse_table;

void morse_table_build();
uint8_t morse_pattern(uint8_t ch);
int16_t morse_units(uint8_t ch);
