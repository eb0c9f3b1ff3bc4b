#include "src/shared/tick_clock.h"

#include "pc/pc.h"

TickClock tick_clock;

namespace {
// The wait sleeps through most of the tick and polls only its end. Sleeps of a millisecond or
// more wake late now and then (the processor idles deeper, a virtual machine's more so), short
// ones are punctual: so a long sleep stops well before the end, short sleeps close in, and the
// last stretch is polled.
constexpr int64_t kPollNs = 40000;         // polled without a pause
constexpr int64_t kShortSleepNs = 250000;  // the longest of the short sleeps
constexpr int64_t kLongSleepMarginNs = 1000000;
// Never sleep so long that the 16-bit reading could wrap between two readings (27.5 ms in mode 3).
constexpr int64_t kMaxIdleNs = 10000000;

int64_t sleep_for(int64_t remaining_ns) {
    if (remaining_ns <= kPollNs) return 0;
    if (remaining_ns > kLongSleepMarginNs + kShortSleepNs) {
        int64_t sleep = remaining_ns - kLongSleepMarginNs;
        return sleep < kMaxIdleNs ? sleep : kMaxIdleNs;
    }
    int64_t sleep = remaining_ns - kPollNs;
    return sleep < kShortSleepNs ? sleep : kShortSleepNs;
}
}  // namespace

uint16_t read_timer_count() {
    pc::outp(0x43, 0x00);
    uint8_t low = pc::inp(0x40);
    uint8_t high = pc::inp(0x40);
    uint16_t count = uint16_t(high * 256 + low);
    return uint16_t(~count);
}

void tick_accumulate() {
    uint16_t v = read_timer_count();
    uint16_t d = uint16_t(v - tick_clock.last_count);
    tick_clock.tick_elapsed = int32_t(uint32_t(tick_clock.tick_elapsed) + d);
    tick_clock.last_count = v;
}

void tick_set_speed(int16_t cpm) {
    tick_clock.tick_length = (PIT_STEP_RATE / int32_t(cpm)) / tick_clock.timer_mode_factor;
}

void tick_start() {
    tick_clock.tick_elapsed = 0;
    tick_clock.last_count = read_timer_count();
}

void tick_wait() {
    for (;;) {
        tick_accumulate();
        if (tick_clock.tick_elapsed >= tick_clock.tick_length) return;
        // A step lasts timer_mode_factor / PIT_STEP_RATE seconds.
        int64_t remaining = int64_t(tick_clock.tick_length - tick_clock.tick_elapsed);
        int64_t ns = remaining * tick_clock.timer_mode_factor * 1000000000 / PIT_STEP_RATE;
        if (int64_t sleep = sleep_for(ns)) pc::idle(uint32_t(sleep));
    }
}

uint32_t bios_tick_count() {
    pc::Regs r{};
    r.ah = 0x00;
    pc::int86(0x1A, r);
    return (uint32_t(r.cx) << 16) | r.dx;
}

void calibrate_timer_mode() {
    tick_clock.tick_elapsed = 0;
    uint32_t start = bios_tick_count();
    tick_clock.last_count = read_timer_count();
    for (;;) {
        tick_accumulate();
        uint32_t now = bios_tick_count();
        if (now - start >= uint32_t(CALIBRATION_TICKS)) break;
    }
    pc::con_printf("Timer Count=%ld\n", long(tick_clock.tick_elapsed));
    tick_clock.timer_mode_factor = timer_mode_for_count(tick_clock.tick_elapsed);
    pc::con_printf(tick_clock.timer_mode_factor == 2 ? "System timer mode=2\n" : "System timer mode=3\n");
}

int32_t timer_mode_for_count(int32_t count) { return count <= MODE2_LIMIT ? 2 : 1; }
