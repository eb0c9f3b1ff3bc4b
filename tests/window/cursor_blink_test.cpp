// The window's cursor: blinks 114 ms on, 114 ms off from each key, move or focus gained, for
// 10 s, then stays on, as it does without the focus; the next change is where on() changes.
#include "pc/window/cursor_blink.h"

#include <gtest/gtest.h>

namespace {

using pc::CursorBlink;
using std::chrono::milliseconds;
using Clock = CursorBlink::Clock;

const Clock::time_point t0{std::chrono::hours(1)};

// Walks from..to a millisecond at a time: each change of on() must come where next_change
// said it would, and none where it said none.
void expect_changes_where_told(const CursorBlink& b, int from_ms, int to_ms) {
    for (int ms = from_ms; ms < to_ms; ++ms) {
        Clock::time_point t = t0 + milliseconds(ms);
        auto next = b.next_change(t);
        bool changes_next = b.on(t) != b.on(t + milliseconds(1));
        if (changes_next) {
            ASSERT_TRUE(next) << ms;
            EXPECT_EQ(*next, t + milliseconds(1)) << ms;
        } else if (next) {
            EXPECT_GT(*next, t + milliseconds(1)) << ms;
            EXPECT_NE(b.on(*next), b.on(t)) << ms;
        }
    }
}

TEST(CursorBlink, BlinksFromOnForTenSecondsThenStaysOn) {
    CursorBlink b(t0);
    struct {
        int ms;
        bool on;
    } table[] = {{0, true},     {113, true},   {114, false},  {227, false},  {228, true},
                 {9917, true},  {9918, false}, {9999, false}, {10000, true}, {60000, true}};
    for (auto c : table) EXPECT_EQ(b.on(t0 + milliseconds(c.ms)), c.on) << c.ms;
    EXPECT_EQ(b.next_change(t0), t0 + milliseconds(114));
    EXPECT_EQ(b.next_change(t0 + milliseconds(9990)), t0 + milliseconds(10000));  // off to the end, then on
    EXPECT_FALSE(b.next_change(t0 + milliseconds(10000)));
    expect_changes_where_told(b, 0, 10100);
}

TEST(CursorBlink, AKeyStartsItAgainFromOnAndNoFocusKeepsItOn) {
    CursorBlink b(t0);
    b.restart(t0 + milliseconds(20000));
    EXPECT_TRUE(b.on(t0 + milliseconds(20000)));
    EXPECT_FALSE(b.on(t0 + milliseconds(20114)));
    EXPECT_EQ(b.next_change(t0 + milliseconds(20000)), t0 + milliseconds(20114));
    expect_changes_where_told(b, 19900, 30100);
    EXPECT_FALSE(b.next_change(t0 + milliseconds(30000)));

    b.restart(t0 + milliseconds(40000));
    b.set_focus(false, t0 + milliseconds(40200));
    EXPECT_TRUE(b.on(t0 + milliseconds(40200)));  // would be off
    EXPECT_FALSE(b.next_change(t0 + milliseconds(40200)));
    b.set_focus(true, t0 + milliseconds(41000));
    EXPECT_TRUE(b.on(t0 + milliseconds(41000)));
    EXPECT_FALSE(b.on(t0 + milliseconds(41114)));
    expect_changes_where_told(b, 41000, 51100);
    b.set_focus(true, t0 + milliseconds(60000));  // focus it already had starts nothing
    EXPECT_FALSE(b.next_change(t0 + milliseconds(60000)));
}

}  // namespace
