// The emulated clock: it runs at the host clock's rate from the same origin, but time the host
// did not give the program does not count. An idle moves it on by exactly the time asked for,
// however late the host wakes; between idles one step (the time between two calls into the
// machine) counts for at most a bound: six of them, the calls from one tick's last counter
// reading to the next tick's first, stay shorter than one clock of the timer chip (838 ns), so
// that no tick starts a clock late however slowly a loaded host makes its calls. The host time
// left uncounted is the lag: the next idles pay it back (an idle shorter than the lag does not
// sleep), so the emulated clock never runs ahead of the host's. A lag beyond the budget (what
// the sound can still absorb) is dropped: the emulated clock jumps to the host's. A call made
// while the clock trails the host by at least the bound counts the whole bound without reading
// the host's clock: the lag pays for it, and the polls to a counter step cost no host time.
// The host wakes the program at most once a wake interval: an idle that would end sooner after
// the last wake-up sleeps on to it, a late wake-up on purpose that the lag rule then pays back.
// So at high speeds several short ticks share one wake-up, each still ending on its own step.
#pragma once
#include <atomic>
#include <cstdint>

namespace pc {

class EmulatedClock {
public:
    static constexpr uint64_t kStepBoundNs = 125;
    static constexpr uint64_t kMaxJumpNs = 5000000;
    static constexpr uint64_t kWakeIntervalNs = 20000000;

    explicit EmulatedClock(uint64_t step_bound_ns = kStepBoundNs) : step_bound_ns_(step_bound_ns) {}

    // Emulated nanoseconds from power-on; any thread may read it.
    uint64_t now() const { return now_.load(std::memory_order_relaxed); }
    // The rest is for the machine's own thread.
    uint64_t host() const { return host_; }
    uint64_t lag() const { return host_ - now(); }

    // A call into the machine at host time host_ns.
    void step(uint64_t host_ns);
    // A call into the machine while the clock trails the host by at least a step's bound: it
    // counts the bound, with no reading of the host's clock (the clock cannot pass the host's
    // time last read), and so pays some of the lag back. False, counting nothing, when the lag
    // is shorter, or beyond the budget and still being dropped: the call needs the host's time.
    bool step_on_lag();
    // An idle of ns: moves the emulated clock on and returns the host time to sleep until (the
    // host has nothing to sleep when its clock is already there): the idle's end, or the next
    // wake-up the interval allows if that is later. Then woke() with the host time.
    uint64_t idle(uint64_t ns);
    void woke(uint64_t host_ns);
    // The end of the idle under way on the emulated clock: the program does nothing before it.
    uint64_t idle_end() const { return idle_end_; }
    // A wait for the outside world (a key) that ended at host time host_ns: all of it counts.
    void catch_up(uint64_t host_ns);
    // The host's time was set back to host_ns (a sound device that opened anew stands at the
    // emulated present): the lag the host had counted before is not paid back.
    void rebase(uint64_t host_ns);

    void set_budget(uint64_t ns) { budget_ns_ = ns; }
    uint64_t budget() const { return budget_ns_; }
    void set_step_bound(uint64_t ns) { step_bound_ns_ = ns; }
    // Never more than a quarter of the budget, so that a lag it makes is never dropped.
    void set_wake_interval(uint64_t ns) { wake_interval_ns_ = ns; }
    uint64_t wake_interval() const { return wake_interval_ns_ < budget_ns_ / 4 ? wake_interval_ns_ : budget_ns_ / 4; }
    uint64_t wake_ups() const { return wake_ups_; }  // idles that slept
    uint64_t drops() const { return drops_; }  // each time the lag went beyond the budget
    uint64_t dropped_ns() const { return dropped_ns_; }
    uint64_t largest_lag() const { return largest_lag_; }

private:
    void set_now(uint64_t t) { now_.store(t, std::memory_order_relaxed); }
    void move_host(uint64_t host_ns);
    void check_lag();

    std::atomic<uint64_t> now_{0};
    uint64_t host_ = 0;
    uint64_t idle_end_ = 0;  // the emulated time the idle under way ends at
    bool sleeping_ = false;  // the idle under way sleeps: its end lies beyond the host's present
    uint64_t last_wake_ = 0; // host time of the latest wake-up from a sleep
    uint64_t wake_interval_ns_ = kWakeIntervalNs;
    uint64_t wake_ups_ = 0;
    uint64_t step_bound_ns_;
    uint64_t budget_ns_ = UINT64_MAX;
    uint64_t drops_ = 0;
    uint64_t dropped_ns_ = 0;
    uint64_t largest_lag_ = 0;
    bool dropping_ = false;  // the lag is beyond the budget and not yet all dropped
};

}  // namespace pc
