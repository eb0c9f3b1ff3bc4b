/*
 * Checks on an emulated machine that one tick at speed 1 lasts a second, within 20 microseconds.
 */
#include <gtest/gtest.h>

#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "src/morse/tick_clock.h"

TEST(TickClock, SpeedOneLastsOneSecond) {
    pc::TestMachine m;
    pc::install(&m);
    tick_clock = TickClock{};
    tick_set_speed(1);
    uint64_t t0 = m.now_ns();
    tick_start();
    tick_wait();
    EXPECT_NEAR(double(m.now_ns() - t0), 1e9, 2e4);
}
