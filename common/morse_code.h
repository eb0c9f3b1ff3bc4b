// The Morse code itself: for each character that has one, its pattern byte and its length in
// dot units. The trainer builds its lookup table from these lists; the machine's band keys its
// other stations from them. Nothing here depends on the trainer or the machine.
//
// A pattern byte is read from the most significant bit down: every bit above the first 1 is 0,
// that first 1 is a start marker, and each bit below it is one element in sending order,
// 1 = dash, 0 = dot. The length counts a dot 1, a dash 3 and each gap inside the character 1.
#pragma once
#include <cstdint>

namespace morse_code {

constexpr uint8_t kWordSpace = 0xFF;  // the space: a word gap, no elements

// The figures 0 to 9, then the letters A to Z (ITU-R M.1677).
constexpr int kLettersAndFigures = 36;
extern const uint8_t kInitialPatterns[kLettersAndFigures];
extern const int16_t kInitialUnits[kLettersAndFigures];

// The signs beyond letters and figures, and the space.
struct Sign {
    uint8_t ch;
    uint8_t pattern;
    int16_t units;
};
constexpr int kSignCount = 7;
extern const Sign kSigns[kSignCount];

// The pattern byte of c (either case), 0 when it has no Morse, kWordSpace for the space.
uint8_t pattern_of(char c);
// The elements of a pattern byte (not 0 or kWordSpace): how many, and whether element i is a dash.
int element_count(uint8_t pattern);
bool is_dash(uint8_t pattern, int i);

}  // namespace morse_code
