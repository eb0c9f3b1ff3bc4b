// The plain copy editor through editor_step and real key codes: typing, the line moves with
// scrolling, tabs, separators, page moves, aliases, the function keys and their results.
#include "tests/editor/editor_fixture.h"

#include "src/editor/editor_view.h"
#include "src/screen/keyboard.h"

namespace {

class PlainEditor : public EditorTest {};

TEST_F(PlainEditor, ThirtySixCharactersFillTheCopyAreaAndWrap) {
    start();
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    type(text);
    EXPECT_EQ(row_text(1, 2, 36), text);
    EXPECT_EQ(ch(1, 38), ' ');
    EXPECT_EQ(attr(1, 2), 7);
    EXPECT_EQ(editor.cursor_row, 1);
    EXPECT_EQ(editor.cursor_col, 0);
    EXPECT_EQ(cursor_screen_row(), 2);
    EXPECT_EQ(cursor_screen_col(), 2);
    EXPECT_EQ(indicator(), "    2: 1");
}

TEST_F(PlainEditor, WrappingOnTheBottomRowScrollsAndStoresTheTopLine) {
    start();
    // Fill every editor row so the document reaches the bottom row.
    for (int r = 0; r < rows() - 3; ++r) {
        type(std::string(1, char('A' + r)));
        press(KEY_ENTER);
    }
    ASSERT_EQ(editor.cursor_row, rows() - 3);
    type(std::string(36, 'Z'));
    EXPECT_EQ(editor.top_line, 1);
    EXPECT_EQ(editor.cursor_row, rows() - 3);
    EXPECT_EQ(editor.cursor_col, 0);
    EXPECT_EQ(stored(0), copy_line("A"));            // scrolled out of view into the store
    EXPECT_EQ(row_text(1, 2, 1), "B");
    EXPECT_EQ(row_text(rows() - 3, 2, 36), std::string(36, 'Z'));
    EXPECT_EQ(ch(rows() - 2, 40), 179);               // the bar on the row brought in
    EXPECT_EQ(row_text(rows() - 2, 0, 40), std::string(40, ' '));
    EXPECT_EQ(indicator(), std::string("   ") + std::to_string(rows() - 1) + ": 1");
}

TEST_F(PlainEditor, TheLineAfterTheDocument) {
    start();
    EXPECT_EQ(editor.last_line, 0);
    press(KEY_DOWN);  // on the last line: Down moves to the line after it
    EXPECT_EQ(editor.cursor_row, 1);
    press(KEY_DOWN);  // on the line after: nothing
    EXPECT_EQ(editor.cursor_row, 1);
    press(KEY_RIGHT);
    press(KEY_RIGHT);
    press(KEY_ENTER);  // back to column 0 of the same line
    EXPECT_EQ(editor.cursor_row, 1);
    EXPECT_EQ(editor.cursor_col, 0);
    for (int i = 0; i < 35; ++i) press(KEY_RIGHT);
    press(KEY_RIGHT);  // column 35 on the line after the document: Right stops
    EXPECT_EQ(editor.cursor_row, 1);
    EXPECT_EQ(editor.cursor_col, 35);
    press(KEY_ENTER);
    type("K");  // typing there makes the line part of the document
    EXPECT_EQ(editor.last_line, 1);
    EXPECT_EQ(ch(2, 2), 'K');
}

TEST_F(PlainEditor, TabWrapsFromTheLastGroup) {
    start();
    store(1, copy_line("X"));
    editor.last_line = 1;
    for (int16_t col = 30; col <= 35; ++col) {
        editor.cursor_row = 0;
        editor.cursor_col = col;
        press(KEY_TAB);
        EXPECT_EQ(editor.cursor_row, 1) << col;
        EXPECT_EQ(editor.cursor_col, 0) << col;
    }
    const int16_t stops[][2] = {{0, 6}, {5, 6}, {6, 12}, {29, 30}};
    for (auto& s : stops) {
        editor.cursor_row = 0;
        editor.cursor_col = s[0];
        press(KEY_TAB);
        EXPECT_EQ(editor.cursor_col, s[1]) << s[0];
        EXPECT_EQ(editor.cursor_row, 0);
    }
    // On the line after the document the cursor stays on its line.
    editor.cursor_row = 2;
    editor.cursor_col = 31;
    press(KEY_TAB);
    EXPECT_EQ(editor.cursor_row, 2);
    EXPECT_EQ(editor.cursor_col, 0);
}

TEST_F(PlainEditor, ShiftTabGoesToThePreviousGroup) {
    start();
    editor.last_line = 1;
    editor.cursor_row = 1;
    for (int16_t col : {12, 14, 17}) {
        editor.cursor_col = col;
        press(KEY_SHIFT_TAB);
        EXPECT_EQ(editor.cursor_col, 6) << col;
        EXPECT_EQ(editor.cursor_row, 1);
    }
    editor.cursor_col = 3;
    press(KEY_SHIFT_TAB);
    EXPECT_EQ(editor.cursor_row, 0);
    EXPECT_EQ(editor.cursor_col, 35);
    editor.cursor_col = 3;  // at the top of the document: column 35 of the same line
    press(KEY_SHIFT_TAB);
    EXPECT_EQ(editor.cursor_row, 0);
    EXPECT_EQ(editor.cursor_col, 35);
    EXPECT_EQ(cursor_screen_col(), 37);
}

TEST_F(PlainEditor, LeftAtTheTopOfTheViewScrollsDown) {
    start();
    store(0, copy_line("LINE0"));
    store(1, copy_line("LINE1"));
    editor.last_line = 1;
    editor.top_line = 1;
    editor_redraw_view();
    ASSERT_EQ(row_text(1, 2, 5), "LINE1");
    type("Q");
    press(KEY_LEFT);
    press(KEY_LEFT);  // column 0 of screen row 1, line 0 above
    EXPECT_EQ(editor.top_line, 0);
    EXPECT_EQ(editor.cursor_row, 0);
    EXPECT_EQ(editor.cursor_col, 35);
    EXPECT_EQ(row_text(1, 2, 5), "LINE0");
    EXPECT_EQ(row_text(2, 2, 5), "QINE1");  // the edited row moved down with the view
    EXPECT_EQ(ch(1, 40), 179);
    press(KEY_LEFT);
    press(KEY_UP);  // top of the document: nothing moves
    EXPECT_EQ(editor.cursor_row, 0);
    EXPECT_EQ(editor.cursor_col, 34);
}

TEST_F(PlainEditor, ScrollingDownStoresTheBottomRow) {
    std::string file;
    for (int i = 0; i < 30; ++i) file += "L" + std::to_string(i) + "\r\n";
    m.write_file("DOC.TXT", file);
    start();
    press(KEY_PGUP);
    ASSERT_EQ(editor.top_line, 29 - (rows() - 2));
    for (int i = 0; i < rows() - 3; ++i) press(KEY_DOWN);
    type("XY");  // on the bottom row, line 28
    for (int i = 0; i < rows() - 2; ++i) press(KEY_UP);
    EXPECT_EQ(editor.top_line, 5);
    EXPECT_EQ(row_text(1, 0, 3), "L5 ");
    EXPECT_EQ(stored(28).substr(0, 5), "L2XY ");
    press(KEY_PGDN);
    EXPECT_EQ(row_text(1, 0, 5), "L2XY ");
}

TEST_F(PlainEditor, SeparatorLinesCannotBeTypedOverOrBackspaced) {
    start();
    press(KEY_F2);  // the separator goes after the document: line 1
    ASSERT_EQ(editor.last_line, 1);
    EXPECT_EQ(row_text(2, 0, 79), separator());
    press(KEY_DOWN);
    type("ABCDEF");
    EXPECT_EQ(row_text(2, 0, 79), separator());
    EXPECT_EQ(editor.cursor_col, 6);
    press(KEY_BACKSPACE);  // onto 196
    press(KEY_BACKSPACE);
    EXPECT_EQ(editor.cursor_col, 4);
    editor.cursor_col = 0;
    press(KEY_BACKSPACE);  // column 0 of line 1 -> column 35 of line 0 is an ordinary cell
    EXPECT_EQ(editor.cursor_row, 0);
    EXPECT_EQ(editor.cursor_col, 35);
    press(KEY_DOWN);
    editor.cursor_col = 6;
    press(KEY_BACKSPACE);  // moves onto position 5, column 7: the dot 249 stays
    EXPECT_EQ(editor.cursor_col, 5);
    EXPECT_EQ(row_text(2, 0, 79), separator());
}

TEST_F(PlainEditor, CtrlBackspaceClearsOnlySeparatorLines) {
    start();
    type("ABC");
    press(KEY_CTRL_BACKSPACE);
    EXPECT_EQ(row_text(1, 2, 3), "ABC");
    press(KEY_F2);
    press(KEY_DOWN);
    editor.cursor_col = 5;  // the gap column 7 of the separator holds 249
    press(KEY_CTRL_BACKSPACE);
    EXPECT_EQ(row_text(2, 0, 79), blank());
    EXPECT_EQ(attr(2, 0), 7);
    EXPECT_EQ(editor.last_line, 1);
    EXPECT_EQ(editor.cursor_col, 5);
    EXPECT_EQ(editor.cursor_row, 1);
}

TEST_F(PlainEditor, PageMoves) {
    std::string file;
    for (int i = 0; i < 60; ++i) {
        std::string l = "L" + std::to_string(i);
        file += l + std::string(40 - l.size(), ' ') + char(179) + "\r\n";
    }
    m.write_file("DOC.TXT", file);
    start();
    ASSERT_EQ(editor.last_line, 59);
    ASSERT_EQ(editor.top_line, 59);
    press(KEY_PGUP);
    EXPECT_EQ(editor.top_line, 59 - (rows() - 2));
    EXPECT_EQ(row_text(1, 0, 3), "L36");
    press(KEY_RIGHT);
    press(KEY_PGUP);
    press(KEY_PGUP);
    press(KEY_PGUP);
    EXPECT_EQ(editor.top_line, 0);
    EXPECT_EQ(editor.cursor_col, 0);
    EXPECT_EQ(row_text(rows() - 2, 0, 3), "L22");
    // A change on screen survives the page move (flushed to the store first).
    press(KEY_DOWN);
    type("ZZ");
    press(KEY_PGDN);
    press(KEY_PGDN);
    press(KEY_PGDN);  // near the end: the last line ends on row 1
    EXPECT_EQ(editor.top_line, 59);
    EXPECT_EQ(row_text(1, 0, 3), "L59");
    EXPECT_EQ(ch(2, 0), ' ');
    EXPECT_EQ(ch(2, 40), 179);
    EXPECT_EQ(cursor_screen_row(), 1);
    EXPECT_EQ(cursor_screen_col(), 2);
    EXPECT_EQ(stored(1).substr(0, 4), "L1ZZ");
}

TEST_F(PlainEditor, ResultCodes) {
    start();
    struct Case {
        uint16_t key;
        int16_t result;
    } cases[] = {
        {KEY_NONE, 0},     {KEY_ESC, 1},       {KEY_F1, -4},     {KEY_ALT_F1, -4},
        {KEY_ALT_F10, -3}, {KEY_CTRL_TAB, -3}, {KEY_TAB, 0},     {KEY_SHIFT_TAB, 0},
        {KEY_INS, 0},      {KEY_DEL, 0},       {KEY_ALT_Q, 0},   {KEY_F10, 0},
    };
    for (auto& c : cases) EXPECT_EQ(press(c.key), c.result) << std::hex << c.key;
    EXPECT_EQ(editor_step(0), 0);  // no key waiting
    editor.test_finishing = -1;
    EXPECT_EQ(press(KEY_TAB), -1);
    EXPECT_EQ(press(KEY_SHIFT_TAB), -2);
    EXPECT_EQ(editor.cursor_col, 0);
    EXPECT_EQ(editor.cursor_row, 0);
}

TEST_F(PlainEditor, AltFunctionKeysOptionLeavesOnlyTheAltForms) {
    start();
    settings.alt_function_keys = -1;
    EXPECT_EQ(press(KEY_F1), 0);
    EXPECT_EQ(press(KEY_ALT_F1), -4);
    press(KEY_F2);
    EXPECT_EQ(editor.last_line, 0);
    press(KEY_F4);
    press(KEY_F3);
    EXPECT_FALSE(m.file_exists("DOC.TXT"));
    press(KEY_ALT_F2);
    EXPECT_EQ(editor.last_line, 1);
    press(KEY_ALT_F3);
    EXPECT_TRUE(m.file_exists("DOC.TXT"));
}

TEST_F(PlainEditor, KeyAliases) {
    start();
    type("?/,.=*");
    EXPECT_EQ(row_text(1, 2, 6), "?/,.=*");
    std::strcpy(settings.key_alias, "Q/,.=*");
    apply_key_alias();
    press(KEY_ENTER);
    type("Q?AB");
    EXPECT_EQ(row_text(2, 2, 4), "??AB");
    std::strcpy(settings.key_alias, "1234*X");
    apply_key_alias();
    press(KEY_ENTER);
    type("123456X*");  // in the plain variant the group-end key X types itself
    EXPECT_EQ(row_text(3, 2, 8), "?/,.56X=");
}

TEST_F(PlainEditor, SeparatorGoesAfterTheDocument) {
    start();
    type("AB");
    press(KEY_F2);
    press(KEY_F2);
    EXPECT_EQ(editor.last_line, 2);
    EXPECT_EQ(row_text(2, 0, 79), separator());
    EXPECT_EQ(row_text(3, 0, 79), separator());
    EXPECT_EQ(editor.cursor_col, 2);
    EXPECT_EQ(editor.cursor_row, 0);

    // With the document end below the view, the separator goes to the store only.
    editor.last_line = int16_t(rows() + 5);
    std::string before;
    for (int r = 1; r < rows() - 1; ++r) before += row_text(r);
    press(KEY_F2);
    EXPECT_EQ(editor.last_line, rows() + 6);
    std::string after;
    for (int r = 1; r < rows() - 1; ++r) after += row_text(r);
    EXPECT_EQ(after, before);
    EXPECT_EQ(stored(int16_t(rows() + 6)), separator());

    editor.last_line = line_store.document_lines;
    press(KEY_F2);
    EXPECT_EQ(editor.last_line, line_store.document_lines);
}

TEST_F(PlainEditor, FullDocumentStoresNothingOnTheLimitLine) {
    start();
    line_store.document_lines = 1;
    press(KEY_DOWN);
    type("AB");  // line 1 = document_lines: last_line grows, nothing is written
    EXPECT_EQ(editor.last_line, 1);
    EXPECT_EQ(ch(2, 2), ' ');
    EXPECT_EQ(editor.cursor_col, 0);
    press(KEY_DOWN);
    press(KEY_ENTER);
    EXPECT_EQ(editor.cursor_row, 1);
}

TEST_F(PlainEditor, BeginTestWritesTheHeaderLine) {
    start();
    type("OLD");
    editor_begin_test();
    EXPECT_EQ(editor.last_line, 1);
    EXPECT_EQ(editor.top_line, 1);
    EXPECT_EQ(editor.test_first_line, 2);
    EXPECT_EQ(stored(0), copy_line("OLD"));
    EXPECT_EQ(row_text(1, 42, 5), std::string("S200") + char(196));
    time_t now = time_t(m.calendar_time());
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[12];
    std::strftime(stamp, sizeof stamp, "%y%m%d %H%M", &local);
    EXPECT_EQ(row_text(1, 66, 11), stamp);
    EXPECT_EQ(row_text(1, 0, 40), separator().substr(0, 40));
    EXPECT_EQ(ch(1, 78), 196);
    EXPECT_EQ(cursor_screen_row(), 2);
    EXPECT_EQ(cursor_screen_col(), 2);
    EXPECT_EQ(indicator(), "    3: 1");
    // The header reaches the store at the next flush.
    press(KEY_F1);
    EXPECT_EQ(stored(1).substr(42, 4), "S200");

    editor.last_line = line_store.document_lines + 3;
    editor_begin_test();
    EXPECT_EQ(editor.last_line, line_store.document_lines);
    EXPECT_EQ(editor.test_first_line, 2);
}

TEST_F(PlainEditor, AltKSwitchesToAutoSpaceOnTheSameCell) {
    start();
    editor.cursor_col = 11;  // the gap column 13 goes to the next group's first place
    press(KEY_ALT_K);
    EXPECT_EQ(settings.auto_space, -1);
    EXPECT_EQ(editor.cursor_col, 10);
    EXPECT_EQ(row_text(0, 42, 6), "AS On ");
    EXPECT_FALSE(m.file_exists("MORZ.INI"));
    press(KEY_RIGHT);
    EXPECT_EQ(cursor_screen_col(), 15);
    EXPECT_EQ(indicator(), "    1:12");
}

}  // namespace

namespace {

class PlainEditorFiftyRows : public EditorTest {
protected:
    PlainEditorFiftyRows() : EditorTest(50) {}
};

TEST_F(PlainEditorFiftyRows, TheViewIsFortyEightLines) {
    std::string file;
    for (int i = 0; i < 100; ++i) {
        std::string l = "L" + std::to_string(i);
        file += l + std::string(40 - l.size(), ' ') + char(179) + "\r\n";
    }
    m.write_file("DOC.TXT", file);
    start();
    press(KEY_PGUP);
    EXPECT_EQ(editor.top_line, 99 - 48);
    EXPECT_EQ(row_text(48, 0, 3), "L98");
    EXPECT_EQ(row_text(49, 20, 7), "F3:Save");  // the status line is untouched
    for (int i = 0; i < 47; ++i) press(KEY_DOWN);
    ASSERT_EQ(editor.cursor_row, 47);
    press(KEY_DOWN);  // from the bottom row: the view scrolls and brings in line 99
    EXPECT_EQ(editor.top_line, 52);
    EXPECT_EQ(row_text(48, 0, 3), "L99");
    EXPECT_EQ(row_text(1, 0, 3), "L52");
    EXPECT_EQ(indicator(), "  100: 1");
    press(KEY_DOWN);
    press(KEY_DOWN);  // the line after the document, then nothing
    EXPECT_EQ(editor.top_line, 53);
    EXPECT_EQ(row_text(48, 0, 41), std::string(40, ' ') + char(179));
    EXPECT_EQ(row_text(49, 20, 7), "F3:Save");
}

}  // namespace
