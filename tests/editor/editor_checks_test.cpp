// The editor's hand-over to the copy check (F5) and to the typing lag while a test is sent.
#include "tests/editor/editor_fixture.h"

#include "src/editor/autospace.h"
#include "src/editor/editor_view.h"
#include "src/morse/morse_sender.h"
#include "src/screen/keyboard.h"

namespace {

class EditorChecks : public EditorTest {};

TEST_F(EditorChecks, F5ChecksTheBlockUnderTheCursor) {
    start();
    editor_begin_test();
    screen_put_text(2, 42, "ABCDE", 7);  // sent beside the first copy line
    type("ABXD");
    EXPECT_EQ(press(KEY_F5), 0);
    EXPECT_EQ(row_text(0, 28, 4), "E2/5");
    EXPECT_EQ(row_text(1, 54, 4), "E2/5");  // and into the header line
    EXPECT_EQ(attr(2, 44), 112);
    EXPECT_EQ(attr(2, 43), 7);
    settings.alt_function_keys = -1;
    screen_put_text(0, 28, "    ", 112);
    press(KEY_F5);
    EXPECT_EQ(row_text(0, 28, 4), "    ");
    press(KEY_ALT_F5);
    EXPECT_EQ(row_text(0, 28, 4), "E2/5");
}

TEST_F(EditorChecks, TypingDuringATestMeasuresTheLag) {
    for (int16_t variant : {0, -1}) {
        SCOPED_TRACE(variant);
        SetUp();
        start(variant);
        editor_begin_test();
        editor.lag_tracking = -1;
        morse_sender.sent_count = 3;
        type("A");
        EXPECT_EQ(row_text(0, 16, 5), "D2   ");
        press(KEY_TAB);  // the second group's first place: five characters before it
        morse_sender.sent_count = 9;
        type("B");
        EXPECT_EQ(row_text(0, 16, 5), "D3   ");
        EXPECT_EQ(row_text(0, 22, 5), "A2   ");
        editor.lag_tracking = 0;
        type("C");
        EXPECT_EQ(row_text(0, 16, 5), "D3   ");
    }
}

TEST_F(EditorChecks, GroupEndKeyIsNotTimed) {
    start(-1);
    editor_begin_test();
    editor.lag_tracking = -1;
    type("A*");
    EXPECT_EQ(row_text(0, 16, 5), "D-1  ");
    EXPECT_EQ(ch(2, 7), GROUP_END_MARK);
}

}  // namespace
