/*
 * Writes strings through the teletype routine on a test machine, then reads back cells, attributes
 * and cursor to check control characters, wrapping and scrolling.
 */
#include "pc/terminal/teletype.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/test/test_machine.h"

namespace {

std::string row_text(pc::Video& v, int row, int n) {
    std::string s;
    for (int c = 0; c < n; ++c) s += char(v.char_at(row, c));
    return s;
}

void write(pc::TestMachine& m, const std::string& s) { pc::teletype_write(m.video(), m.memory(), s.data(), s.size()); }

TEST(Teletype, WritesAtTheCursorKeepingAttributes) {
    pc::TestMachine m;
    // Offset 329 is the attribute byte of row 2, column 4, where 'b' lands; the write must leave
    // 70h there.
    m.memory().poke(pc::kVideoLinear + (2 * 80 + 4) * 2 + 1, 0x70);
    m.video().set_cursor(2, 3);
    // The tab goes from column 5 to 8; the backspace returns to column 0, so 'y' replaces 'x'.
    write(m, "ab\tc\r\nx\by");
    EXPECT_EQ(row_text(m.video(), 2, 10), "   ab   c ");
    EXPECT_EQ(m.video().attr_at(2, 4), 0x70);
    EXPECT_EQ(row_text(m.video(), 3, 2), "y ");
    EXPECT_EQ(m.video().cursor_row(), 3);
    EXPECT_EQ(m.video().cursor_col(), 1);
}

TEST(Teletype, WrapsAtTheRowEndAndScrollsAtTheBottom) {
    pc::TestMachine m;
    m.memory().poke(pc::kVideoLinear, 'T');
    m.video().set_cursor(24, 78);
    // 'a' and 'b' fill columns 78 and 79; placing 'c' scrolls them up to row 23.
    write(m, "abc");
    EXPECT_EQ(m.video().char_at(0, 0), ' ');  // row 0 scrolled away
    EXPECT_EQ(row_text(m.video(), 23, 80).substr(78), "ab");
    EXPECT_EQ(m.video().char_at(24, 0), 'c');
    EXPECT_EQ(m.video().cursor_row(), 24);
    EXPECT_EQ(m.video().cursor_col(), 1);
}

}  // namespace
