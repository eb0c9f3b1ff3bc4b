// The two entry fields: what each accepts, the width limit, Backspace, and Enter as the only way
// out; the field cells as last drawn.
#include <gtest/gtest.h>

#include <vector>

#include "src/editor/entry_field.h"
#include "src/screen/windows.h"
#include "tests/support/key_script.h"
#include "tests/support/trainer_fixture.h"

using namespace trainer_fixture;

namespace {

// Runs one table of key sequences through the two entry field functions, with `alnum` choosing
// which. Each case queues its keys and a closing Enter before the call, since the field reads them
// while it runs. The returned text, the drawn cells and the key queue are then checked.
struct FieldCase {
    const char* name;
    bool alnum;
    int16_t width;
    std::vector<uint16_t> keys;  // Enter is typed after them
    const char* text;            // the buffer on return
    // Exactly `width` characters, padded with blanks, because it is compared with the whole field.
    const char* cells;           // the field as last drawn
};

class EntryField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(EntryField, TextAndCells) {
    const FieldCase& c = GetParam();
    pc::TestMachine m;
    bring_up(m, false);
    int16_t win = window_create(20, 3);
    window_clear(win, 0x07);
    window_show(win, 5, 5);
    for (uint16_t k : c.keys) press(m, k);
    press(m, ENTER);
    char buf[16];
    // With no terminator in the buffer beforehand, the empty-text case passes only if the field
    // writes one itself.
    std::fill(std::begin(buf), std::end(buf), 'Z');
    if (c.alnum) entry_field_alnum(win, 1, 2, c.width, 0x70, buf);
    else entry_field_text(win, 1, 2, c.width, 0x70, buf);
    EXPECT_STREQ(buf, c.text);
    // The window's origin 5,5 plus the field's 1,2 gives screen row 6, column 7.
    EXPECT_EQ(screen_text(6, 7, c.width), c.cells);
    for (int16_t i = 0; i < c.width; ++i) EXPECT_EQ(screen_attr(6, int16_t(7 + i)), 0x70);
    EXPECT_EQ(screen_text(6, int16_t(7 + c.width), 1), " ");  // nothing written past the field
    // Ignored keys must be consumed too, and so must the Enter.
    EXPECT_EQ(m.keys_pending(), 0u);
}

// In BackspaceAfterFullField, 1 and 2 fill the width of 2, 3 is dropped, Backspace removes the 2,
// and 9 takes its place, giving "19". The case names become test name suffixes, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, EntryField,
    ::testing::Values(
        FieldCase{"FifthDigitIgnored", true, 4, {'1', '2', '0', '0', '5'}, "1200", "1200"},
        FieldCase{"LettersFoldedUp", true, 8, {'a', 'b'}, "AB", "AB      "},
        FieldCase{"HyphenAndSpaceIgnored", true, 4, {'-', ' ', '7', '*'}, "7", "7   "},
        FieldCase{"AliasTakesSpaceAndQuestionMark", false, 6, {' ', '?', '~', '{'}, " ?~{", " ?~{  "},
        FieldCase{"TextRefusesControlAndHigh", false, 6, {0x1F, 0x80, 'q'}, "Q", "Q     "},
        FieldCase{"BackspaceOnEmptyDoesNothing", true, 3, {BACKSPACE, '4'}, "4", "4  "},
        FieldCase{"BackspaceLeavesABlankCell", true, 3, {'1', '2', BACKSPACE}, "1", "1  "},
        FieldCase{"BackspaceAfterFullField", true, 2, {'1', '2', '3', BACKSPACE, '9'}, "19", "19"},
        FieldCase{"EscAndExtendedKeysIgnored", true, 4, {ESC, F1, UP, 0x4700, '8'}, "8", "8   "},
        FieldCase{"EnterAtOnceGivesEmptyText", true, 4, {}, "", "    "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
