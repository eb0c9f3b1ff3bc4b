// Copy checking against the sent text of a test block, and the typing lag of the keys typed
// while a test is sent.
#include <gtest/gtest.h>

#include "src/editor/copy_check.h"
#include "src/editor/editor_view.h"
#include "src/editor/typing_lag.h"
#include "src/morse/morse_sender.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/bios_keys.h"

namespace {

class CopyCheck : public EditorTest {
protected:
    // Lines of the document from line 0, then the view redrawn from line top.
    void document(const std::vector<std::string>& lines, int16_t top = 0) {
        for (size_t i = 0; i < lines.size(); ++i) store(int16_t(i), lines[i]);
        editor.last_line = int16_t(lines.size() - 1);
        editor.top_line = top;
        editor_redraw_view();
    }
    std::string header() { return separator(); }
    std::string status_field(int col, int n) { return row_text(0, col, n); }
};

}  // namespace

TEST_F(CopyCheck, WrongAndMissingCharactersAreMarkedAndCounted) {
    start(0);
    document({header(), copy_line("ABXD", "ABCDE"), copy_line("fghij klmno", "FGHIJ KLMNO")});
    editor.cursor_row = 1;
    copy_check_block();
    EXPECT_EQ(status_field(28, 10), "E2/15     ");
    EXPECT_EQ(attr(0, 28), 112);
    // C and E reversed, the others normal; lower-case copy counts as right.
    for (int col = 42; col <= 46; ++col) EXPECT_EQ(attr(2, col), (col == 44 || col == 46) ? 112 : 7) << col;
    for (int col = 42; col <= 52; ++col) EXPECT_EQ(attr(3, col), 7) << col;
    EXPECT_EQ(row_text(1, 54, 10), "E2/15" + std::string(5, char(196)));
    EXPECT_EQ(row_text(2, 42, 5), "ABCDE");  // the marks leave the characters
}

TEST_F(CopyCheck, LayoutDecidesWhichCellsCount) {
    start(0);
    std::string sent(36, 'Q');
    std::string copy(36, 'Q');
    copy[35] = 'X';  // copy column 37 answers sent column 77
    document({header(), copy_line(copy, sent)});
    editor.cursor_row = 1;
    copy_check_block();
    // Six groups of five: columns 47, 53, ... and 77 take no part.
    EXPECT_EQ(status_field(28, 6), "E0/30 ");
    EXPECT_EQ(attr(2, 77), 7);
    settings.test_mode = 4;
    copy_check_block();
    EXPECT_EQ(status_field(28, 6), "E1/36 ");
    EXPECT_EQ(attr(2, 77), 112);
}

TEST_F(CopyCheck, HeaderOutOfViewIsWrittenToTheStore) {
    start(0);
    std::vector<std::string> lines{copy_line("", ""), header()};
    for (int i = 0; i < 40; ++i) lines.push_back(copy_line("ABCDE", i % 2 ? "ABCDE" : "ABCDF"));
    lines.push_back(separator());
    lines.push_back(copy_line("ZZZZZ", "YYYYY"));  // the next block does not count
    document(lines, 20);
    copy_check_block();
    EXPECT_EQ(status_field(28, 10), "E20/200   ");
    EXPECT_EQ(stored(1).substr(54, 10), "E20/200" + std::string(3, char(196)));
    EXPECT_EQ(stored(1).substr(0, 54), separator().substr(0, 54));
    // Only lines in view are marked: line 20 is on row 1 (F sent, E copied).
    EXPECT_EQ(attr(1, 46), 112);
    EXPECT_EQ(attr(2, 46), 7);
}

TEST_F(CopyCheck, BlocksWithoutHeaderAndEmptyBlocks) {
    start(0);
    document({copy_line("AB", "AC"), separator(), copy_line("", "")});
    copy_check_block();  // the cursor on line 0: the first block has no header line
    EXPECT_EQ(status_field(28, 6), "E1/2  ");
    EXPECT_EQ(row_text(2, 54, 10), std::string(10, char(196)));
    editor.cursor_row = 1;  // on the separator: an empty block, written into that line
    int16_t first = 0, last = 0;
    find_block(first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 0);
    copy_check_block();
    EXPECT_EQ(status_field(28, 6), "E0/0  ");
    EXPECT_EQ(row_text(2, 54, 10), "E0/0" + std::string(6, char(196)));
}

TEST_F(CopyCheck, F5ChecksTheBlockUnderTheCursor) {
    start(0);
    document({header(), copy_line("ABCDE", "ABCDE")});
    editor.cursor_row = 1;
    press(bios_keys::F5);
    EXPECT_EQ(status_field(28, 6), "E0/5  ");
}

TEST_F(CopyCheck, LagCountsTheCharactersSentBeyondTheOneTyped) {
    start(0);
    document({copy_line("", "")});
    editor_begin_test();
    ASSERT_EQ(editor.test_first_line, 2);
    struct Case {
        int16_t sent, col, row;
        int16_t auto_space, test_mode;
        int lag;
    };
    for (Case c : {Case{0, 0, 0, 0, 0, -1}, Case{3, 0, 0, 0, 0, 2}, Case{10, 6, 0, 0, 0, 4}, Case{40, 6, 1, 0, 0, 4},
                   Case{40, 6, 1, -1, 0, 3}, Case{50, 6, 1, 0, 4, 50 - 42 - 1}}) {
        lag_reset();
        morse_sender.sent_count = c.sent;
        editor.cursor_col = c.col;
        editor.cursor_row = int16_t(1 + c.row);
        settings.auto_space = c.auto_space;
        settings.test_mode = c.test_mode;
        lag_update();
        char want[16];
        std::snprintf(want, sizeof want, "D%-5dA%-3d", c.lag, c.lag);
        EXPECT_EQ(status_field(16, 10), std::string(want)) << c.sent << " " << c.col;
    }
}

TEST_F(CopyCheck, TypingInATestMeasuresTheLag) {
    start(0);
    document({copy_line("", "")});
    editor_begin_test();
    editor.lag_tracking = -1;
    morse_sender.sent_count = 4;
    type("AB");  // lags 3 and 2
    EXPECT_EQ(status_field(16, 12), "D2    A2    ");
    EXPECT_EQ(typing_lag.lag_keystrokes, 2);
    editor.lag_tracking = 0;
    type("C");
    EXPECT_EQ(typing_lag.lag_keystrokes, 2);
    lag_show_average();
    EXPECT_EQ(row_text(1, 48, 5), "A2" + std::string(3, char(196)));
}

TEST_F(CopyCheck, AverageOfALongFastTestDoesNotOverflow) {
    start(0);
    document({copy_line("", "")});
    editor_begin_test();
    editor.cursor_row = 1;
    editor.cursor_col = 0;
    // 3000 keystrokes, each 400 characters behind: a sum of 1.2 million.
    morse_sender.sent_count = 401;
    for (int i = 0; i < 3000; ++i) lag_update();
    EXPECT_EQ(status_field(22, 5), "A400 ");
    lag_show_average();
    EXPECT_EQ(row_text(1, 48, 5), "A400" + std::string(1, char(196)));
}

TEST_F(CopyCheck, NoKeystrokesShowsDashes) {
    start(0);
    document({copy_line("", "")});
    editor_begin_test();
    lag_show_average();
    EXPECT_EQ(status_field(22, 5), "A--- ");
    EXPECT_EQ(row_text(1, 48, 5), "A---" + std::string(1, char(196)));
    // The header out of view: the average goes into the stored line.
    editor_flush_view();
    editor.top_line = 2;
    editor.last_line = 30;
    editor_redraw_view();
    lag_show_average();
    EXPECT_EQ(stored(1).substr(48, 5), "A---" + std::string(1, char(196)));
}
