// How a cell is painted: its glyph in the attribute's colours, blink or bright background as
// the mode control says, the cursor lines over it, each font pixel a square of the scale.
#include "pc/window/cell_painter.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/host/front_end.h"
#include "pc/window/vga_font.h"

namespace {

using pc::CellLook;
using pc::CursorLines;

constexpr uint32_t kPalette[16] = {100, 101, 102, 103, 104, 105, 106, 107,
                                   108, 109, 110, 111, 112, 113, 114, 115};

// The cell painted at scale, as palette indices, row by row.
std::vector<int> paint(const CellLook& look, int scale) {
    int w = 8 * scale, h = 16 * scale;
    std::vector<uint32_t> frame(size_t((w + 1) * h), 0);  // the pitch is one pixel wider
    pc::paint_cell(frame.data(), w + 1, scale, look, kPalette);
    std::vector<int> out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) out.push_back(int(frame[size_t(y * (w + 1) + x)]) - 100);
        EXPECT_EQ(frame[size_t(y * (w + 1) + w)], 0u) << "painted past the cell in row " << y;
    }
    return out;
}

// The colour font pixel (x, y) should have: fg where the glyph has ink.
std::vector<int> expected(uint8_t ch, int fg, int bg, int scale, int cursor_first = -1, int cursor_last = -1) {
    std::vector<int> out;
    for (int y = 0; y < 16 * scale; ++y)
        for (int x = 0; x < 8 * scale; ++x) {
            int fy = y / scale, fx = x / scale;
            bool on = (pc::kVgaFont[ch][fy] & (0x80 >> fx)) != 0 || (fy >= cursor_first && fy <= cursor_last);
            out.push_back(on ? fg : bg);
        }
    return out;
}

TEST(CellPainter, GlyphInTheAttributesColours) {
    struct Case { uint8_t attr; bool blink_enabled; bool blink_shown; int fg, bg; };
    const Case cases[] = {
        {0x07, true, true, 7, 0},    {0x70, true, true, 0, 7},    {0x0F, true, true, 15, 0},
        {0x1E, true, true, 14, 1},   {0x9E, true, true, 14, 1},   {0x9E, true, false, 1, 1},  // blinking
        {0x9E, false, false, 14, 9}, {0xF0, false, true, 0, 15},  // bit 7 as a bright background
    };
    for (const Case& c : cases) {
        for (int scale : {1, 3}) {
            CellLook look{'A', c.attr, c.blink_enabled, c.blink_shown, std::nullopt};
            EXPECT_EQ(paint(look, scale), expected('A', c.fg, c.bg, scale)) << std::hex << int(c.attr) << " x" << scale;
        }
    }
}

TEST(CellPainter, CursorLinesInTheForegroundColour) {
    CellLook look{'g', 0x1E, true, true, CursorLines{13, 14}};
    EXPECT_EQ(paint(look, 2), expected('g', 14, 1, 2, 13, 14));
    // A blinking character in its hidden half still shows the cursor.
    look = {'g', 0x9E, true, false, CursorLines{0, 15}};
    EXPECT_EQ(paint(look, 1), expected(0xDB, 14, 1, 1));
}

TEST(CellPainter, CursorShapeAsTheVgaBiosShowsIt) {
    struct Case { uint8_t start, end; int first, last; };  // first -1: no cursor
    const Case cases[] = {
        {6, 7, 13, 14},   {0, 7, 0, 14},     {0x20, 0, -1, -1}, {0x26, 7, -1, -1},
        {13, 14, 13, 14}, {0, 15, 0, 15},    {12, 20, 12, 15},  {7, 6, -1, -1},
        {14, 2, -1, -1},  {16, 17, -1, -1},  {2, 3, 2, 3},
    };
    for (const Case& c : cases) {
        auto lines = pc::cursor_lines(c.start, c.end);
        if (c.first < 0) {
            EXPECT_FALSE(lines) << int(c.start) << "," << int(c.end);
            continue;
        }
        ASSERT_TRUE(lines) << int(c.start) << "," << int(c.end);
        EXPECT_EQ(lines->first, c.first) << int(c.start) << "," << int(c.end);
        EXPECT_EQ(lines->last, c.last) << int(c.start) << "," << int(c.end);
    }
}

TEST(ScreenChoice, MorzScreenAndMorzRows) {
    EXPECT_EQ(pc::screen_kind_from_env(nullptr), pc::ScreenKind::terminal);
    EXPECT_EQ(pc::screen_kind_from_env("terminal"), pc::ScreenKind::terminal);
    EXPECT_EQ(pc::screen_kind_from_env("window"), pc::ScreenKind::window);
    EXPECT_EQ(pc::screen_kind_from_env("Window"), pc::ScreenKind::unknown);
    EXPECT_EQ(pc::screen_kind_from_env(""), pc::ScreenKind::unknown);
    struct Case { const char* value; int rows; };
    for (const Case& c : {Case{nullptr, 25}, {"25", 25}, {"43", 43}, {"50", 50}, {"24", 0}, {"50x", 0}, {"", 0}})
        EXPECT_EQ(pc::window_rows_from_env(c.value), c.rows) << (c.value ? c.value : "unset");
}

}  // namespace
