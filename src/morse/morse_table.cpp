/*
 * Fills two tables indexed by character code, one of patterns and one of lengths, from the shared
 * code lists, and answers lookups from them. Before the build, and for codes in neither list, both
 * give 0.
 */
#include "src/morse/morse_table.h"

#include "common/morse_code.h"

MorseTable morse_table;

void morse_table_build() {
    morse_table = MorseTable{};
    for (int i = 0; i < morse_code::kLettersAndFigures; ++i) {
        // The lists hold the figures first: index 9 is '9', index 12 is 'C'.
        int ch = i < 10 ? '0' + i : 'A' + (i - 10);
        morse_table.pattern_table[ch] = morse_code::kInitialPatterns[i];
        morse_table.units_table[ch] = morse_code::kInitialUnits[i];
        if (i >= 10) {
            morse_table.pattern_table[ch + 32] = morse_code::kInitialPatterns[i];
            morse_table.units_table[ch + 32] = morse_code::kInitialUnits[i];
        }
    }
    for (const morse_code::Sign& s : morse_code::kSigns) {
        morse_table.pattern_table[s.ch] = s.pattern;
        morse_table.units_table[s.ch] = s.units;
    }
}

uint8_t morse_pattern(uint8_t ch) { return morse_table.pattern_table[ch]; }

int16_t morse_units(uint8_t ch) { return morse_table.units_table[ch]; }
