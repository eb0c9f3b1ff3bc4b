/*
 * Looks characters up in fixed tables and reads a pattern's elements by first finding its start
 * marker.
 */
#include "common/morse_code.h"

namespace morse_code {

const uint8_t kInitialPatterns[kLettersAndFigures] = {
    0x3F, 0x2F, 0x27, 0x23, 0x21, 0x20, 0x30, 0x38, 0x3C, 0x3E,  // 0-9
    0x05, 0x18, 0x1A, 0x0C, 0x02, 0x12, 0x0E, 0x10, 0x04, 0x17,  // A-J
    0x0D, 0x14, 0x07, 0x06, 0x0F, 0x16, 0x1D, 0x0A, 0x08, 0x03,  // K-T
    0x09, 0x11, 0x0B, 0x19, 0x1B, 0x1C,                          // U-Z
};
// Same order as the patterns, so one index fits both; A is 1 + 1 + 3 = 5.
const int16_t kInitialUnits[kLettersAndFigures] = {
    19, 17, 15, 13, 11, 9, 11, 13, 15, 17,  // 0-9
    5, 9, 11, 7, 1, 9, 9, 7, 3, 13,         // A-J
    9, 9, 7, 5, 11, 11, 13, 7, 5, 3,        // K-T
    7, 9, 9, 11, 13, 11,                    // U-Z
};

const Sign kSigns[kSignCount] = {
    {'?', 0x4C, 15}, {'/', 0x32, 13}, {',', 0x73, 19}, {'.', 0x55, 17},
    {'=', 0x31, 13}, {'+', 0x2A, 13}, {' ', kWordSpace, 0},
};

uint8_t pattern_of(char c) {
    if (c >= '0' && c <= '9') return kInitialPatterns[c - '0'];
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    if (c >= 'A' && c <= 'Z') return kInitialPatterns[10 + (c - 'A')];
    for (const Sign& s : kSigns)
        if (s.ch == uint8_t(c)) return s.pattern;
    // Cannot be mistaken for a pattern, since each has its marker bit set.
    return 0;
}

int element_count(uint8_t pattern) {
    // The marker's bit number is the element count: 0x05 has it at bit 2, so two.
    int marker = 7;
    while (marker > 0 && !(pattern & (1u << marker))) --marker;
    return marker;
}

// An i past the last element makes the shift negative; for 0x05, i = 0 shifts by 1: a dot.
bool is_dash(uint8_t pattern, int i) { return (pattern >> (element_count(pattern) - 1 - i)) & 1; }

}  // namespace morse_code
