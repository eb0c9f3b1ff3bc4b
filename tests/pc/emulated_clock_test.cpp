// The lag rule of the emulated clock, driven by a scripted host clock.
#include <gtest/gtest.h>

#include <string>

#include "pc/devices/emulated_clock.h"

namespace {
// Times are in nanoseconds.
constexpr uint64_t kUs = 1000, kMs = 1000000;

enum class Op { step, sleep, signal, key, rebase, on_lag, no_lag };
struct Event {
    const char* what;
    Op op;
    uint64_t arg;  // step, rebase: host time; sleep, signal: idle length; key: host time of the key
                   // on_lag, no_lag: calls with no host time, each counting (or not) a step's bound
    uint64_t late; // sleep: wake-up this late; signal: woken this early
    // The clock's time and its distance behind the host, both expected after the event.
    uint64_t now, lag;
};

// Plays the events; an idle sleeps as the host machine does, up to its end (unless the host is
// already past it) and then for the scripted lateness.
void play(pc::EmulatedClock& c, const Event* events, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const Event& e = events[i];
        SCOPED_TRACE(e.what);
        switch (e.op) {
        case Op::step: c.step(e.arg); break;
        case Op::sleep: {
            // idle returns the host time to sleep until. When lag already covers the idle, that
            // time is not after the host's, so the wake-up is reported at the present host time
            // and nothing is slept.
            uint64_t end = c.idle(e.arg);
            c.woke((end > c.host() ? end : c.host()) + e.late);
            break;
        }
        // Wakes before the end that idle asked for, as a signal would.
        case Op::signal: c.woke(c.idle(e.arg) - e.late); break;
        case Op::key: c.catch_up(e.arg); break;
        case Op::rebase: c.rebase(e.arg); break;
        case Op::on_lag:
        case Op::no_lag:
            // A true result means the call was counted from the lag; false means that the caller
            // must read the host's clock and use step.
            for (uint64_t k = 0; k < e.arg; ++k) EXPECT_EQ(c.step_on_lag(), e.op == Op::on_lag) << "call " << k;
            break;
        }
        EXPECT_EQ(c.now(), e.now);
        EXPECT_EQ(c.lag(), e.lag);
        EXPECT_LE(c.now(), c.host());  // never ahead of the host
    }
}
}  // namespace

TEST(EmulatedClock, LateWakeUpsAndStallsBecomeLagThatTheNextIdlesPayBack) {
    pc::EmulatedClock c;
    c.set_wake_interval(0);  // the lag rule alone
    // A step adds the host time passed, up to 125 ns. From 7 ms + 200 to 7 ms + 500 the host moves
    // 300 ns, so the clock gains 125 and 175 become lag. An idle always counts in full: after the
    // wake-up 4 ms late, an idle of 1 ms only shortens the lag to 3 ms, and one of 5 ms sleeps the
    // remaining 2 ms.
    const Event events[] = {
        {"a step follows the host", Op::step, 100, 0, 100, 0},
        {"an idle woken 4 ms late counts as on time", Op::sleep, 1 * kMs, 4 * kMs, 1 * kMs + 100, 4 * kMs},
        {"an idle shorter than the lag does not sleep", Op::sleep, 1 * kMs, 0, 2 * kMs + 100, 3 * kMs},
        {"a longer one sleeps the rest", Op::sleep, 5 * kMs, 0, 7 * kMs + 100, 0},
        {"a step of 0.1 us counts whole", Op::step, 7 * kMs + 200, 0, 7 * kMs + 200, 0},
        {"a slow step counts 125 ns, the rest is lag", Op::step, 7 * kMs + 500, 0, 7 * kMs + 325, 175},
        {"a stall inside a step counts 125 ns", Op::step, 8 * kMs + 500, 0, 7 * kMs + 450, 1 * kMs + 50},
        {"a key waited for pays all", Op::key, 20 * kMs, 0, 20 * kMs, 0},
        {"a sleep cut short counts up to the host", Op::signal, 2 * kMs, 1 * kMs, 21 * kMs, 0},
        {"a host clock read out of order moves nothing", Op::step, 20 * kMs, 0, 21 * kMs, 0},
    };
    play(c, events, std::size(events));
    // The largest lag is the late wake-up; the stall of about 1 ms stays below it.
    EXPECT_EQ(c.largest_lag(), 4 * kMs);
    EXPECT_EQ(c.drops(), 0u);
}

TEST(EmulatedClock, LagBeyondTheBudgetIsDroppedAndCounted) {
    pc::EmulatedClock c;
    c.set_wake_interval(0);
    c.set_budget(10 * kMs);
    // Lag above 10 ms is dropped by moving the clock forward, at most 5 ms a call. The step to 69
    // ms finds the clock at 47 ms: 125 ns are counted and 5 ms dropped, which leaves 17 ms - 125
    // ns. The next two steps drop 5 ms and 2 ms - 125 ns. Then a step of 1000 ns counts 125, and
    // the other 875 go at once because the lag is already at the budget.
    const Event events[] = {
        {"within the budget", Op::sleep, 1 * kMs, 10 * kMs, 1 * kMs, 10 * kMs},
        {"paid back", Op::sleep, 20 * kMs, 0, 21 * kMs, 0},
        {"beyond it: the clock jumps by the excess", Op::sleep, 1 * kMs, 15 * kMs, 27 * kMs, 10 * kMs},
        {"paid back again", Op::sleep, 20 * kMs, 0, 47 * kMs, 0},
        {"a stall 12 ms beyond it: 5 ms go at once", Op::step, 69 * kMs, 0, 52 * kMs + 125, 17 * kMs - 125},
        {"while the excess is dropped a call needs the host's time", Op::no_lag, 1, 0, 52 * kMs + 125, 17 * kMs - 125},
        {"5 ms the next call", Op::step, 69 * kMs + 100, 0, 57 * kMs + 225, 12 * kMs - 125},
        {"and the rest", Op::step, 69 * kMs + 200, 0, 59 * kMs + 200, 10 * kMs},
        {"at the budget a step's own time goes too", Op::step, 69 * kMs + 1200, 0, 59 * kMs + 1200, 10 * kMs},
        {"the host set back (a device opened anew): the lag is forgiven", Op::rebase, 60 * kMs + 1200, 0, 59 * kMs + 1200, 1 * kMs},
        {"an idle longer than what is left sleeps", Op::sleep, 5 * kMs, 0, 64 * kMs + 1200, 0},
        {"set back before the present, it stops there", Op::rebase, 10 * kMs, 0, 64 * kMs + 1200, 0},
    };
    play(c, events, std::size(events));
    // The stall counts as one drop although three calls share it; the others are the late sleep
    // and the 875 ns at the end.
    EXPECT_EQ(c.drops(), 3u);
    EXPECT_EQ(c.dropped_ns(), 5 * kMs + (12 * kMs - 125) + 875);
}

TEST(EmulatedClock, IdlesSoonAfterAWakeUpSleepOnToTheWakeInterval) {
    pc::EmulatedClock c;
    c.set_wake_interval(2 * kMs);  // a wake-up each 2 ms at most
    // The first idle ends at 0.5 ms, but the host sleeps to 2 ms, and the 1.5 ms of lag pay for
    // the next three idles without a wake-up. Later the interval starting at 7.5 ms ends at 9.5,
    // the wake-up comes at 10.5, and the next interval therefore runs to 12.5. The last idle ends
    // at 12.6, beyond it, and sleeps to its own end.
    const Event events[] = {
        {"a short idle sleeps to the interval's end", Op::sleep, 500 * kUs, 0, 500 * kUs, 1500 * kUs},
        {"the next ones are paid from the lag", Op::sleep, 500 * kUs, 0, 1 * kMs, 1 * kMs},
        {"", Op::sleep, 500 * kUs, 0, 1500 * kUs, 500 * kUs},
        {"", Op::sleep, 500 * kUs, 0, 2 * kMs, 0},
        {"then a sleep again to the next interval", Op::sleep, 500 * kUs, 0, 2500 * kUs, 1500 * kUs},
        {"an idle beyond the interval sleeps to its own end", Op::sleep, 5 * kMs, 0, 7500 * kUs, 0},
        {"a late wake-up starts the interval late", Op::sleep, 100 * kUs, 1 * kMs, 7600 * kUs, 2900 * kUs},
        {"an idle beyond it pays the lag back", Op::sleep, 5 * kMs, 0, 12600 * kUs, 0},
    };
    play(c, events, std::size(events));
    // Eight idles, three of them paid from the lag without sleeping.
    EXPECT_EQ(c.wake_ups(), 5u);
    // With a budget of 4 ms the interval is 1 ms, so its lag is never dropped.
    c.set_budget(4 * kMs);
    // The host stands at 12.6 ms and sleeps to 13.6, while the idle ends at 12.8: that leaves 0.8
    // ms of lag.
    const Event tight[] = {
        {"a quarter of the budget", Op::sleep, 200 * kUs, 0, 12800 * kUs, 800 * kUs},
    };
    play(c, tight, std::size(tight));
    EXPECT_EQ(c.drops(), 0u);
}

TEST(EmulatedClock, CallsBehindTheHostCountTheBoundWithoutItsTimeAndNeverPassIt) {
    pc::EmulatedClock c;
    c.set_wake_interval(0);
    // A call is counted without the host's time only if a whole 125 ns fits in the lag, since
    // otherwise the clock could pass the host. 1 us holds exactly eight. After the step of 700 ns
    // the lag is 575: four calls take 500, and the refused fifth leaves the clock and the 75 ns as
    // they were.
    const Event events[] = {
        {"no lag: a call needs the host's time", Op::no_lag, 1, 0, 0, 0},
        {"a late wake-up leaves 1 us of lag", Op::sleep, 1 * kMs, 1 * kUs, 1 * kMs, 1 * kUs},
        {"eight calls count 125 ns each", Op::on_lag, 8, 0, 1 * kMs + 1 * kUs, 0},
        {"the clock at the host: the next call needs its time", Op::no_lag, 1, 0, 1 * kMs + 1 * kUs, 0},
        {"a step with the host's time", Op::step, 1 * kMs + 1 * kUs + 700, 0, 1 * kMs + 1 * kUs + 125, 575},
        {"four bounds fit in the lag", Op::on_lag, 4, 0, 1 * kMs + 1 * kUs + 625, 75},
        {"the last 75 ns do not", Op::no_lag, 1, 0, 1 * kMs + 1 * kUs + 625, 75},
    };
    play(c, events, std::size(events));
}
