/*
 * Checks windows that are composed in memory and then copied to the text screen. window_create
 * hands out handles into a shared table, and the drawing calls change a window's own cells, stored
 * as character and attribute byte pairs. window_show copies them out and keeps the screen cells it
 * covers, window_refresh copies changed content again, and window_hide puts the kept cells back.
 * Overlapping windows therefore have to be hidden in the reverse order of showing.
 */
#include "src/screen/windows.h"

#include "tests/screen/screen_fixture.h"

namespace {

using WindowTest = ScreenTest;

// Builds a w by h window with a frame on its outermost cells and the text starting just inside the
// top left corner. It is not shown yet, so the caller chooses when and where.
int16_t framed(int16_t w, int16_t h, const char* text) {
    int16_t win = window_create(w, h);
    window_clear(win, 0x70);
    window_draw_frame(win, 0, 0, int16_t(h - 1), int16_t(w - 1), 0x70);
    window_put_text(win, 1, 1, text, 0x70);
    return win;
}

TEST_F(WindowTest, HandlesInOrderUpToTwentyFiveThenMinusOne) {
    for (int i = 0; i < MAX_WINDOWS; ++i) EXPECT_EQ(window_create(4, 3), i);
    EXPECT_EQ(window_create(4, 3), -1);
    EXPECT_EQ(windows.last_window, 24);
    // A window that has not been shown has no position yet, which -1 marks in both fields.
    EXPECT_EQ(windows.window_table[7].screen_row, -1);
    EXPECT_EQ(windows.window_table[7].screen_col, -1);
}

TEST_F(WindowTest, AWindowTooBigForA16BitByteCountIsRefused) {
    // The byte counts work out at four per cell: 128 * 128 * 4 is 65536, and 80 * 204 * 4 is
    // 65280.
    EXPECT_EQ(window_create(128, 128), -1);  // 65536 bytes would wrap to 0
    EXPECT_EQ(window_create(-3, 4), -1);
    // Refused requests use up no handle, so the next valid one still gets 0.
    EXPECT_EQ(windows.last_window, -1);
    EXPECT_EQ(window_create(80, 204), 0);  // 65280 bytes still fit
}

TEST_F(WindowTest, FrameAndTextAreInTheContentPlaneOnly) {
    fill_pattern();
    std::string before = snapshot();
    int16_t win = framed(6, 3, "ab");
    EXPECT_EQ(snapshot(), before);  // nothing reaches the screen before a show
    const uint8_t* c = windows.window_table[win].cells;
    std::string plane;
    for (int i = 0; i < 18; ++i) plane += char(c[i * 2]);
    // The literal is split after \xB3 because the letters a and b would otherwise be read as more
    // digits of the hex escape.
    EXPECT_EQ(plane, "\xDA\xC4\xC4\xC4\xC4\xBF" "\xB3" "ab  \xB3" "\xC0\xC4\xC4\xC4\xC4\xD9");
}

TEST_F(WindowTest, TextRunsOnIntoTheNextRow) {
    int16_t win = window_create(5, 3);
    window_clear(win, 7);
    // Two characters fit in columns 3 and 4 of the five-column row; "zw" continues at column 0 of
    // row 1.
    window_put_text(win, 0, 3, "xyzw", 0x0F);
    window_show(win, 2, 10);
    EXPECT_EQ(chars(2, 10, 5), "   xy");
    EXPECT_EQ(chars(3, 10, 5), "zw   ");
    EXPECT_EQ(m.video().attr_at(3, 11), 0x0F);
    EXPECT_EQ(m.video().attr_at(3, 12), 7);
}

TEST_F(WindowTest, RowAttributeSparesTheFrameColumns) {
    int16_t wide = window_create(5, 2);
    int16_t narrow = window_create(2, 2);
    window_clear(wide, 7);
    window_clear(narrow, 7);
    window_set_row_attr(wide, 1, 0x70);
    window_set_row_attr(narrow, 0, 0x70);
    const uint8_t* w = windows.window_table[wide].cells;
    // Index (5 + c) * 2 + 1 is the attribute byte of column c in row 1, since a row has five
    // cells.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(w[(5 + c) * 2 + 1], (c == 0 || c == 4) ? 7 : 0x70) << c;
    for (int c = 0; c < 5; ++c) EXPECT_EQ(w[c * 2 + 1], 7);
    const uint8_t* n = windows.window_table[narrow].cells;
    // A window two columns wide consists of frame columns alone, so the call changes nothing in
    // it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(n[i * 2 + 1], 7);
}

TEST_F(WindowTest, HandlesAboveTheLastOrNegativeAreIgnored) {
    int16_t win = window_create(3, 1);
    window_clear(win, 7);
    // win has handle 0, so 1 is the first handle above the last one. The blank cells checked below
    // show that none of these calls reached the screen or win's content.
    window_clear(1, 0x70);
    window_put_cell(1, 0, 0, 'X', 7);
    window_put_text(1, 0, 0, "X", 7);
    window_draw_frame(1, 0, 0, 0, 2, 7);
    window_set_row_attr(1, 0, 0x70);
    window_set_cursor(1, 0, 0);
    for (int16_t bad : {int16_t(-1), int16_t(1)}) {  // -1: what a failed window_create returns
        window_clear(bad, 0x70);
        window_put_text(bad, 0, 0, "X", 7);
        window_show(bad, 0, 0);
        window_refresh(bad);
        window_hide(bad);
    }
    EXPECT_EQ(chars(0, 0, 3), "   ");
    window_show(win, 4, 4);
    window_set_cursor(win, 0, 2);
    EXPECT_EQ(chars(4, 4, 3), "   ");
    EXPECT_EQ(m.video().cursor_row(), 4);
    // The cursor position is relative to the window: column 2 in a window shown at column 4 is
    // screen column 6.
    EXPECT_EQ(m.video().cursor_col(), 6);
}

TEST_F(WindowTest, ShowHideRestoresAndNegativePositionReusesTheLastOne) {
    fill_pattern();
    std::string before = snapshot();
    int16_t win = framed(8, 4, "hi");
    window_show(win, 10, 10);
    EXPECT_EQ(chars(11, 10, 4), "\xB3hi ");
    EXPECT_EQ(m.video().attr_at(11, 11), 0x70);
    window_hide(win);
    EXPECT_EQ(snapshot(), before);
    window_show(win, -1, -1);
    EXPECT_EQ(windows.window_table[win].screen_row, 10);
    EXPECT_EQ(chars(11, 10, 4), "\xB3hi ");
    window_hide(win);
    window_hide(win);  // the same saved cells go back twice
    EXPECT_EQ(snapshot(), before);
}

TEST_F(WindowTest, RefreshRedrawsChangedContent) {
    fill_pattern();
    int16_t win = framed(8, 3, "one");
    window_show(win, 5, 20);
    // Only the window's own cells change here, so the screen still reads "one" until the refresh.
    window_put_text(win, 1, 1, "two", 0x70);
    EXPECT_EQ(chars(6, 21, 3), "one");
    window_refresh(win);
    EXPECT_EQ(chars(6, 21, 3), "two");
}

TEST_F(WindowTest, ShowingTwiceSavesTheWindowsOwnImage) {
    fill_pattern();
    int16_t win = framed(6, 3, "W");
    window_show(win, 3, 3);
    std::string shown = snapshot();
    // The second show saves cells that already hold the window, so the hide brings back the
    // window's image and the pattern beneath it is lost.
    window_show(win, 3, 3);
    window_hide(win);
    EXPECT_EQ(snapshot(), shown);
}

TEST_F(WindowTest, OverlappingWindowsNeedReverseOrder) {
    fill_pattern();
    std::string before = snapshot();
    int16_t a = framed(10, 5, "A");
    int16_t b = framed(10, 5, "B");
    window_show(a, 5, 5);
    std::string with_a = snapshot();
    window_show(b, 7, 9);
    window_hide(b);
    EXPECT_EQ(snapshot(), with_a);
    window_hide(a);
    EXPECT_EQ(snapshot(), before);

    // Hiding A first leaves A's image where B overlapped it.
    window_show(a, 5, 5);
    // A covers rows 5..9 and columns 5..14, B rows 7..11 and columns 9..18. B therefore saves A's
    // cells in rows 7..9, columns 9..14, and writes them back after A has gone.
    window_show(b, 7, 9);
    window_hide(a);
    window_hide(b);
    EXPECT_EQ(chars(9, 9, 6), "\xC4\xC4\xC4\xC4\xC4\xD9");  // A's bottom edge, brought back by B
    EXPECT_EQ(m.video().char_at(7, 14), 0xB3);
    EXPECT_EQ(m.video().char_at(9, 15), uint8_t(before[(9 * 80 + 15) * 2]));  // B's own part: restored
    EXPECT_EQ(m.video().char_at(6, 5), uint8_t(before[(6 * 80 + 5) * 2]));  // outside B: restored
}

}  // namespace
