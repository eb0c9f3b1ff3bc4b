#include "src/morse/morse_table.h"

MorseTable morse_table;

namespace {
// 0 to 9, then A to Z.
constexpr uint8_t kInitialPatterns[36] = {
    0x3F, 0x2F, 0x27, 0x23, 0x21, 0x20, 0x30, 0x38, 0x3C, 0x3E,  // 0-9
    0x05, 0x18, 0x1A, 0x0C, 0x02, 0x12, 0x0E, 0x10, 0x04, 0x17,  // A-J
    0x0D, 0x14, 0x07, 0x06, 0x0F, 0x16, 0x1D, 0x0A, 0x08, 0x03,  // K-T
    0x09, 0x11, 0x0B, 0x19, 0x1B, 0x1C,                          // U-Z
};
constexpr int16_t kInitialUnits[36] = {
    19, 17, 15, 13, 11, 9, 11, 13, 15, 17,  // 0-9
    5, 9, 11, 7, 1, 9, 9, 7, 3, 13,         // A-J
    9, 9, 7, 5, 11, 11, 13, 7, 5, 3,        // K-T
    7, 9, 9, 11, 13, 11,                    // U-Z
};

struct Sign {
    uint8_t ch;
    uint8_t pattern;
    int16_t units;
};
constexpr Sign kSigns[] = {
    {'?', 0x4C, 15}, {'/', 0x32, 13}, {',', 0x73, 19}, {'.', 0x55, 17},
    {'=', 0x31, 13}, {'+', 0x2A, 13}, {' ', WORD_SPACE_PATTERN, 0},
};
}  // namespace

void morse_table_build() {
    morse_table = MorseTable{};
    for (int i = 0; i < 36; ++i) {
        int ch = i < 10 ? '0' + i : 'A' + (i - 10);
        morse_table.pattern_table[ch] = kInitialPatterns[i];
        morse_table.units_table[ch] = kInitialUnits[i];
        if (i >= 10) {
            morse_table.pattern_table[ch + 32] = kInitialPatterns[i];
            morse_table.units_table[ch + 32] = kInitialUnits[i];
        }
    }
    for (const Sign& s : kSigns) {
        morse_table.pattern_table[s.ch] = s.pattern;
        morse_table.units_table[s.ch] = s.units;
    }
}

uint8_t morse_pattern(uint8_t ch) { return morse_table.pattern_table[ch]; }

int16_t morse_units(uint8_t ch) { return morse_table.units_table[ch]; }
