#include "pc/devices/emulated_clock.h"

namespace pc {

// The host clock never goes back; a reading before the last one counts as no time.
void EmulatedClock::move_host(uint64_t host_ns) {
    if (host_ns > host_) host_ = host_ns;
}

void EmulatedClock::step(uint64_t host_ns) {
    uint64_t before = host_;
    move_host(host_ns);
    uint64_t d = host_ - before;
    set_now(now() + (d < step_bound_ns_ ? d : step_bound_ns_));
    check_lag();
}

bool EmulatedClock::step_on_lag() {
    // A lag beyond the budget goes on being dropped call by call, as the host's time says.
    if (dropping_ || host_ - now() < step_bound_ns_) return false;
    set_now(now() + step_bound_ns_);
    return true;
}

uint64_t EmulatedClock::idle(uint64_t ns) {
    idle_end_ = now() + ns;
    sleeping_ = idle_end_ > host_;
    if (!sleeping_) return idle_end_;
    uint64_t next_wake = last_wake_ + wake_interval();
    return idle_end_ > next_wake ? idle_end_ : next_wake;
}

void EmulatedClock::woke(uint64_t host_ns) {
    move_host(host_ns);
    if (sleeping_) {
        last_wake_ = host_;
        ++wake_ups_;
        sleeping_ = false;
    }
    // Only a sleep cut short (by a signal) ends before the idle does: it counts up to the host.
    set_now(idle_end_ < host_ ? idle_end_ : host_);
    check_lag();
}

void EmulatedClock::catch_up(uint64_t host_ns) {
    move_host(host_ns);
    set_now(host_);
}

void EmulatedClock::rebase(uint64_t host_ns) {
    host_ = host_ns > now() ? host_ns : now();
    dropping_ = false;
}

void EmulatedClock::check_lag() {
    uint64_t lag = host_ - now();
    if (lag > largest_lag_) largest_lag_ = lag;
    if (lag <= budget_ns_) {
        dropping_ = false;
        return;
    }
    // Only the excess goes, and at most kMaxJumpNs a call: a reading of the timer spans a few
    // calls, which then never move the clock by a wrap of its counter (27.5 ms).
    if (!dropping_) ++drops_;
    uint64_t jump = lag - budget_ns_ < kMaxJumpNs ? lag - budget_ns_ : kMaxJumpNs;
    dropped_ns_ += jump;
    set_now(now() + jump);
    dropping_ = lag - jump > budget_ns_;
}

}  // namespace pc
