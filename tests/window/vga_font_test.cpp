// The window's font: all 256 glyphs of code page 437 are there and look as the page says:
// blanks only where the page has them, every other glyph its own, the box lines reaching the
// cell's edges where they join their neighbours, the blocks and shades filled as named.
#include "pc/window/vga_font.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>

namespace {

using pc::kVgaFont;

bool pixel(int ch, int x, int y) { return (kVgaFont[ch][y] & (0x80 >> x)) != 0; }

int ink(int ch) {
    int n = 0;
    for (int y = 0; y < 16; ++y) n += std::popcount(unsigned(kVgaFont[ch][y]));
    return n;
}

TEST(VgaFont, BlankOnlyAtTheBlanksAndEveryOtherGlyphItsOwn) {
    std::map<std::string, int> seen;
    for (int ch = 0; ch < 256; ++ch) {
        bool blank = ch == 0x00 || ch == 0x20 || ch == 0xFF;
        EXPECT_EQ(ink(ch) == 0, blank) << std::hex << ch;
        if (blank) continue;
        std::string bits(reinterpret_cast<const char*>(kVgaFont[ch]), 16);
        auto [it, fresh] = seen.emplace(bits, ch);
        EXPECT_TRUE(fresh) << std::hex << ch << " looks like " << it->second;
    }
    EXPECT_EQ(std::string(pc::kVgaFontSource).size(), 256u);
}

// The lines of the box-drawing glyphs: for each side, 0 none, 1 single, 2 double.
struct Arms { int up, down, left, right; };

// The runs of ink along one edge of the cell (columns of the top or bottom row, rows of the
// left or right column).
int runs(int ch, bool horizontal_edge, int at) {
    int n = 0;
    bool in = false;
    for (int i = 0; i < (horizontal_edge ? 8 : 16); ++i) {
        bool p = horizontal_edge ? pixel(ch, i, at) : pixel(ch, at, i);
        if (p && !in) ++n;
        in = p;
    }
    return n;
}

TEST(VgaFont, BoxLinesMeetTheirNeighboursAtTheCellEdges) {
    const std::map<int, Arms> boxes = {
        {0xB3, {1, 1, 0, 0}}, {0xB4, {1, 1, 1, 0}}, {0xB5, {1, 1, 2, 0}}, {0xB6, {2, 2, 1, 0}},
        {0xB7, {0, 2, 1, 0}}, {0xB8, {0, 1, 2, 0}}, {0xB9, {2, 2, 2, 0}}, {0xBA, {2, 2, 0, 0}},
        {0xBB, {0, 2, 2, 0}}, {0xBC, {2, 0, 2, 0}}, {0xBD, {2, 0, 1, 0}}, {0xBE, {1, 0, 2, 0}},
        {0xBF, {0, 1, 1, 0}}, {0xC0, {1, 0, 0, 1}}, {0xC1, {1, 0, 1, 1}}, {0xC2, {0, 1, 1, 1}},
        {0xC3, {1, 1, 0, 1}}, {0xC4, {0, 0, 1, 1}}, {0xC5, {1, 1, 1, 1}}, {0xC6, {1, 1, 0, 2}},
        {0xC7, {2, 2, 0, 1}}, {0xC8, {2, 0, 0, 2}}, {0xC9, {0, 2, 0, 2}}, {0xCA, {2, 0, 2, 2}},
        {0xCB, {0, 2, 2, 2}}, {0xCC, {2, 2, 0, 2}}, {0xCD, {0, 0, 2, 2}}, {0xCE, {2, 2, 2, 2}},
        {0xCF, {1, 0, 2, 2}}, {0xD0, {2, 0, 1, 1}}, {0xD1, {0, 1, 2, 2}}, {0xD2, {0, 2, 1, 1}},
        {0xD3, {2, 0, 0, 1}}, {0xD4, {1, 0, 0, 2}}, {0xD5, {0, 1, 0, 2}}, {0xD6, {0, 2, 0, 1}},
        {0xD7, {2, 2, 1, 1}}, {0xD8, {1, 1, 2, 2}}, {0xD9, {1, 0, 1, 0}}, {0xDA, {0, 1, 0, 1}},
    };
    for (const auto& [ch, a] : boxes) {
        EXPECT_EQ(runs(ch, true, 0), a.up) << std::hex << ch << " up";
        EXPECT_EQ(runs(ch, true, 15), a.down) << std::hex << ch << " down";
        EXPECT_EQ(runs(ch, false, 0), a.left) << std::hex << ch << " left";
        EXPECT_EQ(runs(ch, false, 7), a.right) << std::hex << ch << " right";
    }
    // A horizontal line and a vertical line run on through the neighbouring cells unbroken.
    for (int x = 0; x < 8; ++x) EXPECT_TRUE(pixel(0xC4, x, 8) || pixel(0xC4, x, 7)) << x;
    for (int y = 0; y < 16; ++y) EXPECT_EQ(kVgaFont[0xB3][y], kVgaFont[0xB3][0]) << y;
}

TEST(VgaFont, BlocksAndShadesFillWhatTheyName) {
    // The half blocks: row 7 belongs to neither or one of them (the VGA's upper half has 7 rows).
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(kVgaFont[0xDB][y], 0xFF) << y;  // full block
        EXPECT_EQ(kVgaFont[0xDD][y], 0xF0) << y;  // left half
        EXPECT_EQ(kVgaFont[0xDE][y], 0x0F) << y;  // right half
        if (y == 7) {
            EXPECT_EQ(kVgaFont[0xDC][y] & kVgaFont[0xDF][y], 0x00);
            continue;
        }
        EXPECT_EQ(kVgaFont[0xDC][y], y > 7 ? 0xFF : 0x00) << y;  // lower half
        EXPECT_EQ(kVgaFont[0xDF][y], y < 7 ? 0xFF : 0x00) << y;  // upper half
    }
    // Light, medium and dark shade: a quarter, a half and three quarters of the cell.
    EXPECT_NEAR(ink(0xB0), 32, 8);
    EXPECT_NEAR(ink(0xB1), 64, 8);
    EXPECT_NEAR(ink(0xB2), 96, 8);
}

TEST(VgaFont, ControlPositionsHaveTheirSymbols) {
    // A few shapes that must hold: the smiling face is hollow, the inverse one filled; the
    // inverse bullet and circle are mostly ink; the arrows point their way.
    EXPECT_LT(ink(0x01), ink(0x02));
    EXPECT_GT(ink(0x08), ink(0x07) * 3);
    EXPECT_GT(ink(0x0A), ink(0x09) * 2);
    auto rows_with_ink = [](int ch, int from, int to) {
        int n = 0;
        for (int y = from; y < to; ++y) n += std::popcount(unsigned(kVgaFont[ch][y]));
        return n;
    };
    EXPECT_GT(rows_with_ink(0x1E, 8, 16), rows_with_ink(0x1E, 0, 8));  // up triangle: wide at the bottom
    EXPECT_GT(rows_with_ink(0x1F, 0, 8), rows_with_ink(0x1F, 8, 16));  // down triangle: wide at the top
    for (int ch = 0x01; ch < 0x20; ++ch) EXPECT_GT(ink(ch), 4) << std::hex << ch;
    EXPECT_GT(ink(0x7F), 4);
}

}  // namespace
