// Key repeat: the key pressed last repeats after 500 ms, then 10.9 times a second, until it is
// let go; a late look gives one repeat, not a burst.
#include "pc/window/typematic.h"

#include <gtest/gtest.h>

namespace {

using pc::Typematic;
using std::chrono::milliseconds;

TEST(Typematic, RepeatsTheLastKeyAfterTheDelayAtTheRate) {
    Typematic t;
    Typematic::Clock::time_point t0{};
    t.press(7, t0);
    EXPECT_FALSE(t.repeat_due(t0 + milliseconds(499)));
    EXPECT_EQ(t.repeat_due(t0 + milliseconds(500)), 7);
    EXPECT_FALSE(t.repeat_due(t0 + milliseconds(591)));
    EXPECT_EQ(t.repeat_due(t0 + milliseconds(592)), 7);
    // Holding on to 10.4 s: repeats 3 to 108, due at 500 + 91.743 ms each after the first.
    int repeats = 0;
    for (int ms = 593; ms <= 10400; ++ms)
        if (t.repeat_due(t0 + milliseconds(ms))) ++repeats;
    EXPECT_EQ(repeats, 106);
}

TEST(Typematic, OnlyTheKeyPressedLastRepeatsAndLettingGoStopsIt) {
    Typematic t;
    Typematic::Clock::time_point t0{};
    t.press(1, t0);
    t.press(2, t0 + milliseconds(300));  // a second key takes over, with a fresh delay
    EXPECT_FALSE(t.repeat_due(t0 + milliseconds(700)));
    EXPECT_EQ(t.repeat_due(t0 + milliseconds(800)), 2);
    t.release(1);  // letting go of the other key changes nothing
    EXPECT_EQ(t.repeat_due(t0 + milliseconds(900)), 2);
    t.release(2);
    EXPECT_FALSE(t.next_due());
    EXPECT_FALSE(t.repeat_due(t0 + milliseconds(5000)));
}

TEST(Typematic, ALateLookGivesOneRepeat) {
    Typematic t;
    Typematic::Clock::time_point t0{};
    t.press(3, t0);
    EXPECT_EQ(t.repeat_due(t0 + milliseconds(3000)), 3);
    EXPECT_FALSE(t.repeat_due(t0 + milliseconds(3000)));
    EXPECT_EQ(*t.next_due(), t0 + milliseconds(3000) + Typematic::kPeriod);
}

}  // namespace
