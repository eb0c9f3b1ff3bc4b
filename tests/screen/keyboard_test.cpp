/*
 * Checks how BIOS key words become key codes, using a simulated machine. Each case queues words
 * with m.key and takes them out through poll_key, which folds them to one code, or key_read, which
 * returns the raw word. The simulated clock shows how many BIOS calls a read costs, and the shift
 * state follows the keystroke last read, not the one waiting.
 */
#include "src/screen/keyboard.h"

#include "tests/screen/screen_fixture.h"

namespace {

using KeyboardTest = ScreenTest;

TEST_F(KeyboardTest, PollFoldsTheBiosWords) {
    struct Case { uint16_t word; uint16_t code; } cases[] = {
        {0x1071, 'Q'},       {0x1051, 'Q'},        {0x1E01, 1},          {0x1E00, KEY_ALT_A},
        {0x3B00, KEY_F1},    {0x6800, KEY_ALT_F1}, {0x6400, KEY_CTRL_F7}, {0x48E0, KEY_UP},
        {0x4800, KEY_UP},    {0x53E0, KEY_DEL},    {0x0082, 0x82},       {0x00E0, 0},
        {0x1CE0, 0x1C00},    {0x0E08, KEY_BACKSPACE}, {0x0E7F, KEY_CTRL_BACKSPACE},
        {0x0F00, KEY_SHIFT_TAB}, {0x9400, KEY_CTRL_TAB}, {0x011B, KEY_ESC}, {0x3920, KEY_SPACE},
        {0x1A7B, '{'},       {0x157A, 'Z'},        {0x0360, '`'},
    };
    // Lower-case letters fold to capitals, while the backquote and the brace, just outside a to z,
    // stay as they are.
    for (const Case& c : cases) {
        m.key(c.word);
        EXPECT_EQ(poll_key(), c.code) << std::hex << c.word;
        EXPECT_EQ(poll_key(), KEY_NONE);
    }
}

TEST_F(KeyboardTest, EmptyBufferCostsOneCallAndTwoPerKey) {
    uint64_t t0 = m.now_ns();
    EXPECT_EQ(poll_key(), 0);
    drain_keys();
    // One call each for poll_key and drain_keys, since both find the buffer empty.
    EXPECT_EQ(m.now_ns() - t0, 2 * m.bus_cycle_ns);
    m.key(0x1E61);
    t0 = m.now_ns();
    EXPECT_EQ(poll_key(), 'A');
    EXPECT_EQ(m.now_ns() - t0, 2 * m.bus_cycle_ns);
}

TEST_F(KeyboardTest, CtrlBreakWordStopsTheDrain) {
    m.key(0x1E61);
    // The drain removes this zero word and stops, leaving the two keys behind it.
    m.key(0x0000);
    m.key(0x3062);
    m.key(0x2E63);
    drain_keys();
    EXPECT_EQ(m.keyboard().count(), 2);
    EXPECT_EQ(poll_key(), 'B');
    EXPECT_EQ(key_read(), 0x2E63);
}

TEST_F(KeyboardTest, ShiftOfTheKeystrokeReadLast) {
    struct Case { uint8_t shift; int16_t held; } cases[] = {
        {0x01, -1}, {0x02, -1}, {0x03, -1}, {0x04, 0}, {0x08, 0}, {0x00, 0}, {0x42, -1},
    };
    uint8_t previous = 0;
    for (const Case& c : cases) {
        m.key(0x3920, c.shift);
        EXPECT_EQ(shift_state(), previous);  // a waiting key does not count until it is read
        EXPECT_TRUE(key_waiting());
        EXPECT_EQ(key_read(), 0x3920);
        EXPECT_EQ(shift_state(), c.shift);
        // Either Shift bit gives -1, even beside other bits as in 0x42; Ctrl or Alt alone gives 0.
        EXPECT_EQ(shift_held(), c.held) << int(c.shift);
        previous = c.shift;
    }
}

TEST_F(KeyboardTest, BreakIgnoredUntilDefault) {
    EXPECT_FALSE(m.break_ignored());
    break_ignore();
    EXPECT_TRUE(m.break_ignored());
    break_default();
    EXPECT_FALSE(m.break_ignored());
}

}  // namespace
