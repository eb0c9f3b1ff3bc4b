/*
 * Drives the text-screen and cursor routines on an emulated PC and checks the cells and cursor
 * state they leave behind. The fixture installs a fresh machine m and reads its 25-row geometry
 * before each test body. The tests write through the screen_ and cursor_ calls, then read back
 * through m.video() or chars(). The routines act on the installed machine, so a test that installs
 * another one must put m back.
 */
#include <cstring>

#include "tests/screen/screen_fixture.h"

namespace {

using ScreenCellsTest = ScreenTest;

TEST_F(ScreenCellsTest, GeometryFromTheBiosDataArea) {
    EXPECT_EQ(screen.screen_rows, 25);
    EXPECT_EQ(screen.screen_columns, 80);
    pc::TestMachine tall(config(50));
    pc::install(&tall);
    screen_read_geometry();
    EXPECT_EQ(screen.screen_rows, 50);
    // tall is destroyed when this scope ends, so m has to be installed again before that.
    pc::install(&m);
}

TEST_F(ScreenCellsTest, TextPastTheRowEndWrapsToTheNextRow) {
    screen_put_text(3, 78, "abcde", 0x0F);
    EXPECT_EQ(chars(3, 78, 2), "ab");
    EXPECT_EQ(chars(4, 0, 3), "cde");
    EXPECT_EQ(m.video().attr_at(4, 2), 0x0F);
    // The attribute follows the text over the wrap and stops with it: 'e' lands in column 2, and
    // column 3 keeps its 7.
    EXPECT_EQ(m.video().attr_at(4, 3), 7);
    EXPECT_EQ(screen_get_char(4, 1), 'd');
}

TEST_F(ScreenCellsTest, LinesMoveEightyCharactersAndKeepAttributes) {
    // The attribute equals the column number, so cell 79 must still hold 79 after its character is
    // rewritten.
    for (int c = 0; c < 80; ++c) screen_put_char(2, int16_t(c), uint8_t('0' + c % 10), uint8_t(c));
    screen_put_char(3, 0, 'N', 7);
    uint8_t line[81];
    // The 0xAA filling makes sure that the zero at line[80] was written by the read.
    std::memset(line, 0xAA, sizeof line);
    screen_read_line(2, line);
    EXPECT_EQ(line[80], 0);
    EXPECT_EQ(line[79], '9');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line), 10), "0123456789");

    uint8_t src[81];
    std::memset(src, 'z', sizeof src);
    src[5] = 0;  // no NUL test: all 80 characters are written
    screen_write_line(2, src);
    EXPECT_EQ(m.video().char_at(2, 5), 0);
    EXPECT_EQ(m.video().char_at(2, 79), 'z');
    EXPECT_EQ(m.video().attr_at(2, 79), 79);
    EXPECT_EQ(m.video().char_at(3, 0), 'N');
}

TEST_F(ScreenCellsTest, ScrollThroughTheBios) {
    for (int r = 0; r < 6; ++r) screen_put_text(int16_t(r), 0, std::string(10, char('a' + r)).c_str(), 7);
    screen_scroll(1, 2, 4, 5, -2, 0x1E);  // down two rows inside rows 1..4, columns 2..5
    EXPECT_EQ(chars(1, 0, 8), "bb    bb");
    // In columns 2..5, row 3 receives the b's of row 1 and row 4 the c's of row 2. The columns
    // outside keep their own letters.
    EXPECT_EQ(chars(3, 0, 8), "ddbbbbdd");
    EXPECT_EQ(chars(4, 0, 8), "eeccccee");
    EXPECT_EQ(chars(5, 0, 8), "ffffffff");
    EXPECT_EQ(m.video().attr_at(2, 2), 0x1E);
    screen_scroll(0, 0, 1, 79, 1, 7);  // up one
    EXPECT_EQ(chars(0, 0, 8), "bb    bb");
    EXPECT_EQ(chars(1, 0, 8), "        ");
    screen_scroll(3, 0, 4, 8, 0, 0x70);  // zero blanks the rectangle
    EXPECT_EQ(chars(3, 0, 9), "         ");
    EXPECT_EQ(m.video().attr_at(4, 8), 0x70);
    EXPECT_EQ(chars(4, 9, 1), "e");
}

TEST_F(ScreenCellsTest, ClearBlanksWithTheAttributeAndHomesTheCursor) {
    fill_pattern();
    cursor_set(7, 9);
    screen_clear(0x17);
    for (int r : {0, 24})
        for (int c : {0, 79}) {
            EXPECT_EQ(m.video().char_at(r, c), ' ');
            EXPECT_EQ(m.video().attr_at(r, c), 0x17);
        }
    EXPECT_EQ(m.video().cursor_row(), 0);
    EXPECT_EQ(m.video().cursor_col(), 0);
}

TEST_F(ScreenCellsTest, CursorShapeAndTheSingleSaveSlot) {
    cursor_hide();
    EXPECT_FALSE(m.video().cursor_visible());
    cursor_show();
    EXPECT_TRUE(m.video().cursor_visible());
    EXPECT_EQ(m.video().cursor_start(), 6);
    EXPECT_EQ(m.video().cursor_end(), 7);

    cursor_set(3, 4);
    cursor_set_shape(1, 7);
    cursor_save();
    cursor_set(10, 20);
    cursor_hide();
    cursor_save();  // overwrites the first
    cursor_set(0, 0);
    // Showing and moving the cursor first means that 10, 20 and the hidden state can come only
    // from the saved slot.
    cursor_show();
    cursor_restore();
    EXPECT_EQ(m.video().cursor_row(), 10);
    EXPECT_EQ(m.video().cursor_col(), 20);
    EXPECT_FALSE(m.video().cursor_visible());
}

}  // namespace
