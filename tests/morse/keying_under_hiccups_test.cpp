// The host's hiccups do not bend the keying: the sender on the test machine, one step per tick,
// with late wake-ups and stalls scripted on the host clock under the emulated one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "src/morse/morse_sender.h"
#include "src/morse/morse_table.h"
#include "src/shared/tick_clock.h"
#include "src/morse/tone.h"
#include "src/shared/line_store.h"
#include "tests/support/trainer_fixture.h"

namespace {
constexpr uint64_t kUs = 1000, kMs = 1000000;

struct Edge {
    long tick;
    uint64_t t_ns;  // the stamp of the tone's port write
};

struct Keying {
    std::vector<Edge> edges;
    int32_t tick_length = 0;
};

// A machine that costs 100 ns a call, as the host does, set up for sending at speed.
struct HiccupMachine {
    pc::TestMachine m;
    explicit HiccupMachine(int16_t speed) {
        m.bus_cycle_ns = 100;
        trainer_fixture::install(m);
        morse_table_build();
        line_store.document_lines = 1000;
        tone_set_frequency(800);
        tick_set_speed(speed);
        pc::idle(10 * kMs);
    }
    Keying send(const char* text) {
        Keying k;
        k.tick_length = tick_clock.tick_length;
        for (long tick = 0;; ++tick) {
            tick_start();
            size_t before = m.port_log.size();
            int16_t done = send_step(text, -1, -1);
            for (size_t i = before; i < m.port_log.size(); ++i)
                if (m.port_log[i].port == 0x61) k.edges.push_back({tick, m.port_log[i].t_ns});
            tick_wait();
            EXPECT_LE(m.now_ns(), m.host_ns());
            if (done) return k;
        }
    }
};

// A tick of the counter steps that the arithmetic gives, one more when odd (mode 3 counts in
// twos), at the timer chip's rate.
double tick_ns(int32_t length) { return double(length + length % 2) * 1e9 / (2.0 * pc::kPitInputHz); }

// The largest distance of an edge from where the ticks put it, aligned on the first edge.
double worst_error_ns(const Keying& k) {
    double worst = 0;
    for (const Edge& e : k.edges) {
        double ideal = double(k.edges[0].t_ns) + double(e.tick - k.edges[0].tick) * tick_ns(k.tick_length);
        worst = std::max(worst, std::fabs(double(e.t_ns) - ideal));
    }
    return worst;
}

// The middle of the first dash of "PARIS" (its second element).
uint64_t mid_dash(const Keying& k) { return (k.edges[2].t_ns + k.edges[3].t_ns) / 2; }

const char kText[] = "PARIS PARIS";
}  // namespace

TEST(KeyingUnderHiccups, LateWakeUpsAndStallsLeaveEveryEdgeOnItsTick) {
    struct Case {
        const char* what;
        int16_t speed;
        bool stall;      // a stall inside a step, else a late wake-up
        uint64_t ns;
        double within_ns;  // of the edges without the hiccup
    };
    const Case cases[] = {
        {"4 ms late wake-up at 1000", 1000, false, 4 * kMs, 0},
        {"4 ms late wake-up at 2000", 2000, false, 4 * kMs, 0},
        {"0.5 ms stall at 1000", 1000, true, 500 * kUs, 1 * kUs},
        {"0.5 ms stall at 200", 200, true, 500 * kUs, 1 * kUs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keying plain = HiccupMachine(c.speed).send(kText);
        ASSERT_EQ(plain.edges.size(), 2u * 2u * 14u);  // 14 elements in PARIS
        EXPECT_LT(worst_error_ns(plain), 2 * kUs);

        HiccupMachine h(c.speed);
        // Each idle or step at or after the middle of the dash wakes or stalls once.
        for (int i = 0; i < 3; ++i) {
            if (c.stall) {
                h.m.stall_at(mid_dash(plain) + uint64_t(i) * 10 * kMs, c.ns);
            } else {
                h.m.late_wakeup_at(mid_dash(plain) + uint64_t(i) * 10 * kMs, c.ns);
            }
        }
        Keying bent = h.send(kText);
        EXPECT_GE(h.m.clock().largest_lag(), c.ns - 500);  // the hiccups happened
        ASSERT_EQ(bent.edges.size(), plain.edges.size());
        for (size_t i = 0; i < bent.edges.size(); ++i) {
            EXPECT_EQ(bent.edges[i].tick, plain.edges[i].tick) << i;
            EXPECT_NEAR(double(bent.edges[i].t_ns), double(plain.edges[i].t_ns), c.within_ns) << i;
        }
        EXPECT_LT(worst_error_ns(bent), 2 * kUs);
        EXPECT_EQ(h.m.clock().drops(), 0u);
    }
}

// A host slowed by memory-heavy work takes several hundred nanoseconds a call. The calls from one
// tick's last counter reading to the next tick's first then still count for less than a clock of
// the timer chip, so no tick starts a clock late: over a thousand ticks no edge drifts.
TEST(KeyingUnderHiccups, ASlowHostLosesNoClockBetweenTicks) {
    for (uint64_t delay : {200u, 400u, 900u}) {
        SCOPED_TRACE(delay);
        HiccupMachine h(1000);
        h.m.host_delay_ns = delay;
        Keying k = h.send("PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS");
        ASSERT_GT(k.edges.back().tick, 1000);
        EXPECT_LT(worst_error_ns(k), 2 * kUs);
        EXPECT_EQ(h.m.clock().drops(), 0u);
    }
}

TEST(KeyingUnderHiccups, ShortTicksShareOneWakeUpAndKeyExactlyAsWithAWakeUpEach) {
    for (int16_t speed : {1000, 2000}) {
        SCOPED_TRACE(speed);
        HiccupMachine each(speed);
        each.m.clock().set_wake_interval(0);
        Keying own = each.send(kText);
        HiccupMachine shared(speed);
        uint64_t host0 = shared.m.host_ns(), wakes0 = shared.m.clock().wake_ups();
        Keying grouped = shared.send(kText);
        uint64_t wakes = shared.m.clock().wake_ups() - wakes0;
        uint64_t span = shared.m.host_ns() - host0;
        // A wake-up each 2 ms at most, where each tick had its own.
        EXPECT_LE(wakes, span / pc::EmulatedClock::kWakeIntervalNs + 1);
        EXPECT_GE(each.m.clock().wake_ups(), uint64_t(grouped.edges.back().tick));
        EXPECT_LE(shared.m.clock().largest_lag(), pc::EmulatedClock::kWakeIntervalNs);
        ASSERT_EQ(grouped.edges.size(), own.edges.size());
        for (size_t i = 0; i < own.edges.size(); ++i) {
            EXPECT_EQ(grouped.edges[i].tick, own.edges[i].tick) << i;
            EXPECT_EQ(grouped.edges[i].t_ns, own.edges[i].t_ns) << i;
        }
    }
}

TEST(KeyingUnderHiccups, LagBeyondTheBudgetIsDroppedAndTheKeyingJumps) {
    Keying plain = HiccupMachine(1000).send(kText);
    HiccupMachine h(1000);
    h.m.clock().set_budget(10 * kMs);
    h.m.clock().set_wake_interval(0);  // the lag of the late wake-up alone
    uint64_t at = mid_dash(plain);
    h.m.late_wakeup_at(at, 15 * kMs);
    Keying bent = h.send(kText);
    EXPECT_EQ(h.m.clock().drops(), 1u);
    EXPECT_EQ(h.m.clock().dropped_ns(), 5 * kMs);
    ASSERT_EQ(bent.edges.size(), plain.edges.size());
    // Before the drop as before; after it later by the excess dropped (the tick it fell in ends
    // late), the rest of the lag paid back by the next waits.
    for (size_t i = 0; i < bent.edges.size(); ++i) {
        double shift = plain.edges[i].t_ns < at ? 0.0 : 5e6;
        EXPECT_NEAR(double(bent.edges[i].t_ns), double(plain.edges[i].t_ns) + shift, 2 * kUs) << i;
    }
}
