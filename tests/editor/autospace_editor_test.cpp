// The AutoSpace variant through editor_step: groups of five typed without gaps, Space and the
// group-end key for short groups, Backspace's short-group rule, and the switch back.
#include "tests/editor/editor_fixture.h"

#include "src/editor/autospace.h"
#include "src/editor/autospace_columns.h"
#include "src/screen/keyboard.h"

namespace {

constexpr uint8_t SHIFT_LEFT = 0x02;

class AutoSpaceEditor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        start(-1);
    }
};

TEST_F(AutoSpaceEditor, TypingSkipsTheGapColumns) {
    type("ABCDEFGHIJ");
    EXPECT_EQ(row_text(1, 1, 13), " ABCDE FGHIJ ");
    EXPECT_EQ(editor.cursor_col, 10);
    EXPECT_EQ(cursor_screen_col(), 14);
    EXPECT_EQ(indicator(), "    1:11");
}

TEST_F(AutoSpaceEditor, ThirtiethCharacterEndsTheLine) {
    type(std::string(29, 'A'));
    type("Z");
    EXPECT_EQ(ch(1, 36), 'Z');
    EXPECT_EQ(ch(1, 37), ' ');
    EXPECT_EQ(editor.cursor_row, 1);
    EXPECT_EQ(cursor_screen_row(), 2);
    EXPECT_EQ(cursor_screen_col(), 2);

    // On the bottom row the view scrolls.
    editor.cursor_row = int16_t(rows() - 3);
    editor.last_line = int16_t(rows() - 3);
    type(std::string(30, 'B'));
    EXPECT_EQ(editor.top_line, 1);
    EXPECT_EQ(editor.cursor_row, rows() - 3);
    EXPECT_EQ(editor.cursor_col, 0);
    EXPECT_EQ(row_text(rows() - 3, 2, 5), "BBBBB");
    EXPECT_EQ(ch(rows() - 2, 40), 179);
    EXPECT_EQ(stored(0).substr(2, 5), "AAAAA");
}

TEST_F(AutoSpaceEditor, SpaceJumpsAndBackspaceReturnsToTheShortGroup) {
    type("AB");
    press(KEY_SPACE);
    EXPECT_EQ(editor.cursor_col, 5);
    EXPECT_EQ(cursor_screen_col(), 8);
    press(KEY_BACKSPACE);
    EXPECT_EQ(editor.cursor_col, 2);
    EXPECT_EQ(cursor_screen_col(), 4);
    EXPECT_EQ(row_text(1, 2, 5), "AB   ");
    // An empty group: back to its first place.
    press(KEY_SPACE);
    press(KEY_SPACE);
    EXPECT_EQ(editor.cursor_col, 10);
    press(KEY_BACKSPACE);
    EXPECT_EQ(editor.cursor_col, 5);
}

TEST_F(AutoSpaceEditor, BackspaceAfterAFullGroupErasesItsFifthCharacter) {
    type("ABCDE");
    ASSERT_EQ(editor.cursor_col, 5);
    press(KEY_BACKSPACE);
    EXPECT_EQ(editor.cursor_col, 4);
    EXPECT_EQ(row_text(1, 2, 5), "ABCD ");
    // Four characters and Space: back onto the blank fifth place, nothing erased.
    press(KEY_ENTER);
    type("FGHI ");
    EXPECT_EQ(editor.cursor_col, 5);
    press(KEY_BACKSPACE);
    EXPECT_EQ(editor.cursor_col, 4);
    EXPECT_EQ(row_text(2, 2, 5), "FGHI ");
}

TEST_F(AutoSpaceEditor, ShiftSpaceTypesASpaceAndSpaceTypesNothing) {
    type("ABCD");
    editor.cursor_col = 1;
    press(KEY_SPACE, SHIFT_LEFT);
    EXPECT_EQ(row_text(1, 2, 4), "A CD");
    EXPECT_EQ(editor.cursor_col, 2);
    press(KEY_SPACE, 0x01);  // right Shift alike
    EXPECT_EQ(row_text(1, 2, 4), "A  D");
    EXPECT_EQ(editor.cursor_col, 3);
    press(KEY_SPACE);
    EXPECT_EQ(row_text(1, 2, 4), "A  D");
    EXPECT_EQ(editor.cursor_col, 5);
    press(KEY_SPACE, 0x04);  // Ctrl is not Shift
    EXPECT_EQ(editor.cursor_col, 10);
}

TEST_F(AutoSpaceEditor, SpaceEndsTheTestInTheFinishingMinute) {
    editor.test_finishing = -1;
    EXPECT_EQ(press(KEY_SPACE), -1);
    EXPECT_EQ(press(KEY_TAB), -1);
    EXPECT_EQ(press(KEY_SHIFT_TAB), -2);
    EXPECT_EQ(editor.cursor_col, 0);
    EXPECT_EQ(press(KEY_ALT_F10), -3);
    EXPECT_EQ(press(KEY_F1), -4);
    EXPECT_EQ(press(KEY_ESC), 1);
}

TEST_F(AutoSpaceEditor, GroupEndMark) {
    type("ABC*");
    EXPECT_EQ(ch(1, 7), GROUP_END_MARK);
    EXPECT_EQ(cursor_screen_col(), 8);
    EXPECT_EQ(editor.cursor_col, 5);
    press('*');  // on a group start: the mark goes into the gap before it, the cursor stays
    EXPECT_EQ(ch(1, 7), GROUP_END_MARK);
    EXPECT_EQ(editor.cursor_col, 5);
    editor.cursor_col = 0;
    press('*');
    EXPECT_EQ(ch(1, 1), GROUP_END_MARK);
    EXPECT_EQ(ch(1, 2), 'A');
    editor.cursor_col = 26;  // the sixth group
    press('*');
    EXPECT_EQ(ch(1, 37), GROUP_END_MARK);
    EXPECT_EQ(editor.cursor_row, 1);
    EXPECT_EQ(cursor_screen_col(), 2);
    // A changed alias: the group-end key is the last character of key_alias.
    std::strcpy(settings.key_alias, "?/,.=#");
    apply_key_alias();
    editor.cursor_col = 2;
    press('*');
    EXPECT_EQ(ch(2, 4), '*');
    press('#');
    EXPECT_EQ(ch(2, 7), GROUP_END_MARK);
    EXPECT_EQ(editor.cursor_col, 5);
}

TEST_F(AutoSpaceEditor, AnAliasWinsOverTheGroupEndKey) {
    std::strcpy(settings.key_alias, "**,.=*");
    apply_key_alias();
    press('*');
    EXPECT_EQ(ch(1, 2), '?');
    EXPECT_EQ(ch(1, 1), ' ');
    EXPECT_EQ(editor.cursor_col, 1);
}

TEST_F(AutoSpaceEditor, GroupEndOnTheLimitLineStoresNothing) {
    line_store.document_lines = 1;
    press(KEY_DOWN);
    press('*');  // a group start: nothing written, the cursor stays
    EXPECT_EQ(editor.last_line, 1);
    EXPECT_EQ(editor.cursor_col, 0);
    editor.cursor_col = 2;
    press('*');  // inside a group: the cursor goes to the group's last place and stops
    EXPECT_EQ(editor.cursor_col, 4);
    EXPECT_EQ(editor.cursor_row, 1);
    type("AB");
    EXPECT_EQ(row_text(2, 0, 40), std::string(40, ' '));
    EXPECT_EQ(editor.cursor_col, 4);
}

TEST_F(AutoSpaceEditor, TabAndShiftTabMoveByGroupsAcrossLines) {
    editor.last_line = 1;
    for (int16_t c = 25; c <= 29; ++c) {
        editor.cursor_row = 0;
        editor.cursor_col = c;
        press(KEY_TAB);
        EXPECT_EQ(editor.cursor_row, 1) << c;
        EXPECT_EQ(editor.cursor_col, 0) << c;
    }
    for (int16_t c = 0; c <= 4; ++c) {
        editor.cursor_row = 1;
        editor.cursor_col = c;
        press(KEY_SHIFT_TAB);
        EXPECT_EQ(editor.cursor_row, 0) << c;
        EXPECT_EQ(editor.cursor_col, 25) << c;
    }
    editor.cursor_col = 12;
    press(KEY_TAB);
    EXPECT_EQ(editor.cursor_col, 15);
    press(KEY_SHIFT_TAB);
    press(KEY_SHIFT_TAB);
    EXPECT_EQ(editor.cursor_col, 5);
    editor.cursor_col = 3;  // top of the document: the last group of the same line
    press(KEY_SHIFT_TAB);
    EXPECT_EQ(editor.cursor_row, 0);
    EXPECT_EQ(editor.cursor_col, 25);
    EXPECT_EQ(cursor_screen_col(), 32);
}

TEST_F(AutoSpaceEditor, LeftAndRightCrossTheGaps) {
    editor.last_line = 1;
    editor.cursor_col = 4;
    press(KEY_RIGHT);
    EXPECT_EQ(cursor_screen_col(), 8);
    press(KEY_LEFT);
    EXPECT_EQ(cursor_screen_col(), 6);
    editor.cursor_col = 29;
    press(KEY_RIGHT);
    EXPECT_EQ(editor.cursor_row, 1);
    EXPECT_EQ(editor.cursor_col, 0);
    press(KEY_LEFT);
    EXPECT_EQ(editor.cursor_row, 0);
    EXPECT_EQ(editor.cursor_col, 29);
    EXPECT_EQ(cursor_screen_col(), 36);
}

TEST_F(AutoSpaceEditor, SeparatorsKeepTheirRule) {
    press(KEY_F2);
    press(KEY_DOWN);
    type("ABCDEF");
    EXPECT_EQ(row_text(2, 0, 79), separator());
    EXPECT_EQ(editor.cursor_col, 6);
    press(KEY_BACKSPACE);
    press(KEY_BACKSPACE);
    EXPECT_EQ(row_text(2, 0, 79), separator());
    press(KEY_CTRL_BACKSPACE);
    EXPECT_EQ(row_text(2, 0, 79), blank());
    type("X");
    press(KEY_CTRL_BACKSPACE);
    EXPECT_EQ(ch(2, 6), 'X');
}

TEST_F(AutoSpaceEditor, AltKSwitchesToThePlainVariantOnTheSameCell) {
    editor.cursor_col = 7;
    EXPECT_EQ(press(KEY_ALT_K), 0);
    EXPECT_EQ(settings.auto_space, 0);
    EXPECT_EQ(editor.cursor_col, 8);
    EXPECT_EQ(row_text(0, 42, 6), "AS Off");
    EXPECT_FALSE(m.file_exists("MORZ.INI"));
    type("Q");
    EXPECT_EQ(ch(1, 10), 'Q');
    press(KEY_SPACE);  // plain again: Space types
    EXPECT_EQ(editor.cursor_col, 10);
    // Every place keeps its cell; a plain cursor on a gap goes to the next group's first place.
    for (int16_t c = 0; c < 30; ++c) EXPECT_EQ(plain_to_autospace(autospace_to_plain(c)), c);
    const int16_t gaps[][2] = {{5, 5}, {11, 10}, {29, 25}};
    for (auto& g : gaps) EXPECT_EQ(plain_to_autospace(g[0]), g[1]) << g[0];
}

}  // namespace
