/*
 * Checks the Morse table by building it and looking characters up by their code. A pattern byte is
 * decoded into a string of dots and dashes and compared with the written code, and the length in
 * dot units is compared with one worked out from that string. A few bytes and lengths are also
 * given as plain numbers, so that an error shared by the table and the helpers would still show.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/morse/morse_table.h"

namespace {
// Walks a pattern byte: the bits after the start marker, 1 = dash.
std::string elements_of(uint8_t pattern) {
    std::string out;
    // The highest set bit is the start marker: 0x05 is 00000101, so the marker is bit 2 and the
    // bits 0 and 1 below it give ".-". A byte of 0 takes bit down to -1 and gives an empty string.
    int bit = 7;
    while (bit >= 0 && !(pattern & (1 << bit))) --bit;
    for (--bit; bit >= 0; --bit) out += (pattern & (1 << bit)) ? '-' : '.';
    return out;
}

int units_of(const std::string& elements) {
    // A dot is 1 unit, a dash 3, with 1 unit between elements: "-----" is 15 + 4 = 19. Without the
    // test for empty the gap count would give -1.
    int u = 0;
    for (char c : elements) u += c == '-' ? 3 : 1;
    return elements.empty() ? 0 : u + int(elements.size()) - 1;
}

const char* const kItu[36] = {
    "-----", ".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----.",
    ".-",   "-...", "-.-.", "-..", ".",   "..-.", "--.", "....", "..",  ".---", "-.-",  ".-..",
    "--",   "-.",   "---",  ".--.", "--.-", ".-.", "...", "-",   "..-", "...-", ".--",  "-..-",
    "-.--", "--..",
};
}  // namespace

TEST(MorseTable, FiguresAndLettersCarryTheInternationalCode) {
    morse_table_build();
    for (int i = 0; i < 36; ++i) {
        char ch = char(i < 10 ? '0' + i : 'A' + i - 10);
        SCOPED_TRACE(std::string(1, ch));
        EXPECT_EQ(elements_of(morse_pattern(uint8_t(ch))), kItu[i]);
        EXPECT_EQ(morse_units(uint8_t(ch)), units_of(kItu[i]));
        if (i >= 10) {
            EXPECT_EQ(morse_pattern(uint8_t(ch + 32)), morse_pattern(uint8_t(ch)));
            EXPECT_EQ(morse_units(uint8_t(ch + 32)), morse_units(uint8_t(ch)));
        }
    }
    EXPECT_EQ(morse_pattern('A'), 0x05);
    EXPECT_EQ(morse_pattern('0'), 0x3F);
    EXPECT_EQ(morse_pattern('5'), 0x20);
    EXPECT_EQ(morse_units('A'), 5);
    EXPECT_EQ(morse_units('0'), 19);
    EXPECT_EQ(morse_units('q'), 13);
}

TEST(MorseTable, SignsSpaceAndSilentCodes) {
    morse_table_build();
    struct Case {
        uint8_t ch;
        uint8_t pattern;
        int16_t units;
        const char* elements;
    };
    const Case cases[] = {
        {'?', 0x4C, 15, "..--.."}, {'/', 0x32, 13, "-..-."}, {',', 0x73, 19, "--..--"},
        {'.', 0x55, 17, ".-.-.-"}, {'=', 0x31, 13, "-...-"}, {'+', 0x2A, 13, ".-.-."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.ch)));
        EXPECT_EQ(morse_pattern(c.ch), c.pattern);
        EXPECT_EQ(morse_units(c.ch), c.units);
        EXPECT_EQ(elements_of(c.pattern), c.elements);
    }
    EXPECT_EQ(morse_pattern(' '), WORD_SPACE_PATTERN);
    EXPECT_EQ(morse_units(' '), 0);
    int with_morse = 0;
    for (int ch = 0; ch < 256; ++ch) {
        if (morse_pattern(uint8_t(ch)) != 0) ++with_morse;
        if (ch >= 128 || ch == '*' || ch < 32) {
            EXPECT_EQ(morse_pattern(uint8_t(ch)), 0) << ch;
            EXPECT_EQ(morse_units(uint8_t(ch)), 0) << ch;
        }
    }
    // The sum is figures and capitals, small letters, signs and the space. It catches a stray
    // pattern on a code that the checks in the loop pass over.
    EXPECT_EQ(with_morse, 36 + 26 + 6 + 1);
}
