// The polled tick clock: tick lengths, the wrap of the 16-bit reading, the timer mode calibration.
#include <gtest/gtest.h>

#include "pc/test/test_machine.h"
#include "src/shared/tick_clock.h"
#include "tests/support/trainer_fixture.h"

namespace {
struct ClockFixture {
    pc::TestMachine m;
    explicit ClockFixture(int pit_mode = 3) : m(config(pit_mode)) {
        trainer_fixture::install(m);
    }
    static pc::MachineConfig config(int mode) {
        pc::MachineConfig c;
        c.pit_mode = mode;
        return c;
    }
    // Emulated nanoseconds that n ticks at speed cpm take.
    double ticks_ns(int16_t cpm, int n) {
        tick_set_speed(cpm);
        uint64_t t0 = m.now_ns();
        for (int i = 0; i < n; ++i) {
            tick_start();
            tick_wait();
        }
        return double(m.now_ns() - t0);
    }
};
}  // namespace

TEST(TickClock, TickLengthsTruncateInOrder) {
    ClockFixture f;
    const std::tuple<int16_t, int32_t, int32_t> cases[] = {
        {1, 2386360, 1193180}, {50, 47727, 23863}, {200, 11931, 5965}, {1000, 2386, 1193}, {2000, 1193, 596}};
    for (auto [cpm, mode3, mode2] : cases) {
        tick_clock.timer_mode_factor = 1;
        tick_set_speed(cpm);
        EXPECT_EQ(tick_clock.tick_length, mode3) << cpm;
        tick_clock.timer_mode_factor = 2;
        tick_set_speed(cpm);
        EXPECT_EQ(tick_clock.tick_length, mode2) << cpm;  // 200: 5965, not 5965.9 rounded
    }
}

TEST(TickClock, ReadingLatchesAndReadsLowThenHigh) {
    ClockFixture f;
    f.m.advance(12345);  // a count whose two bytes differ
    uint64_t latch_ns = f.m.now_ns() + f.m.bus_cycle_ns;  // the latch command's bus cycle
    uint16_t raw = f.m.pit().counter0_at(latch_ns);
    ASSERT_NE(raw >> 8, raw & 0xFF);
    EXPECT_EQ(read_timer_count(), uint16_t(~raw));
    ASSERT_EQ(f.m.port_log.size(), 0u);  // the latch command is counted, not logged
    EXPECT_EQ(f.m.counter0_latches, 1u);
    EXPECT_EQ(raw % 2, 0);  // mode 3 counts in twos
}

TEST(TickClock, OneSecondAtSpeedOneInEitherMode) {
    for (int mode : {3, 2}) {
        ClockFixture f(mode);
        tick_clock.timer_mode_factor = mode == 2 ? 2 : 1;
        EXPECT_NEAR(f.ticks_ns(1, 1), 1e9, 1e4) << "mode " << mode;
    }
}

TEST(TickClock, ReadingsThatWrapAddTheSmallDifference) {
    ClockFixture f;
    // Wait until the counter is about to pass through 0, then time a short tick across it.
    while (f.m.pit().counter0_at(f.m.now_ns()) > 400) f.m.advance(1000);
    EXPECT_NEAR(f.ticks_ns(2000, 1), 1193 / 2386360.0 * 1e9, 10e3);  // a reading costs 3 us here
    // Ticks of 20 ms span wraps (every 27.5 ms) all along: 100 of them still take 2 s.
    EXPECT_NEAR(f.ticks_ns(50, 100), 100 * 47727 / 2386360.0 * 1e9, 1e6);  // a lost wrap costs 27 ms
}

TEST(TickClock, WaitIdlesToJustShortOfTheEndAndPollsOnlyThat) {
    ClockFixture f;
    // Readings of one tick: the start, one before the idle, one or two polling its last 2 us
    // (3 us a reading here); at speed 1 the idles are cut short before the reading could wrap.
    const std::pair<int16_t, uint64_t> cases[] = {{200, 4}, {1000, 4}, {2000, 4}, {1, 104}};
    for (auto [cpm, most] : cases) {
        tick_set_speed(cpm);
        uint64_t latches = f.m.counter0_latches;
        tick_start();
        tick_wait();
        EXPECT_LE(f.m.counter0_latches - latches, most) << cpm;
        EXPECT_GE(f.m.counter0_latches - latches, cpm == 1 ? 1e9 / 27.5e6 : 3) << cpm;
    }
}

TEST(Calibration, FindsTheModeOfCounterZero) {
    for (int mode : {3, 2}) {
        ClockFixture f(mode);
        uint64_t latches = f.m.counter0_latches;
        calibrate_timer_mode();
        EXPECT_EQ(tick_clock.timer_mode_factor, mode == 3 ? 1 : 2);
        // It rests between the counter's wraps (36 or 18 a second) and polls only across them,
        // where a busy poll would read the counter hundreds of thousands of times here.
        EXPECT_LT(f.m.counter0_latches - latches, 1000u) << mode;
        int32_t per_bios_tick = mode == 3 ? 131072 : 65536;
        EXPECT_GE(tick_clock.tick_elapsed, 17 * per_bios_tick);
        EXPECT_LE(tick_clock.tick_elapsed, 18 * per_bios_tick);
        EXPECT_EQ(f.m.console, "Timer Count=" + std::to_string(tick_clock.tick_elapsed) + "\nSystem timer mode=" +
                                   std::to_string(mode) + "\n");
    }
}

TEST(Calibration, LimitBetweenTheModes) {
    EXPECT_EQ(timer_mode_for_count(1800000), 2);
    EXPECT_EQ(timer_mode_for_count(1800001), 1);
    EXPECT_EQ(timer_mode_for_count(0), 2);
}

TEST(Calibration, MidnightEndsItEarlyInModeTwo) {
    ClockFixture f;
    f.m.set_time_of_day(86400ull * 1000000000u - 100'000'000);  // 0.1 s before midnight
    uint64_t t0 = f.m.now_ns();
    calibrate_timer_mode();
    EXPECT_LT(f.m.now_ns() - t0, 200'000'000u);
    EXPECT_EQ(tick_clock.timer_mode_factor, 2);
}
