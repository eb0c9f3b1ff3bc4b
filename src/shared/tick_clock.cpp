#include "src/shared/tick_clock.h"

#include "pc/pc.h"

TickClock tick_clock;

namespace {
// A wait idles in one go to a little short of its last counter step and polls only that: the
// machine counts a late wake-up as on time, so no sleep needs to stop early. It never idles past
// the step, or the next tick's start reading would come that much after it and the tick, which
// carries nothing over, would lose a clock. 2 us covers the up to one clock by which the reading
// trails the counter and the reading's own bus cycles.
constexpr int64_t kShortOfStepNs = 2000;
// Never idle so long that the 16-bit reading could wrap between two readings (27.5 ms in mode 3).
constexpr int64_t kMaxIdleNs = 10000000;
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

void idle_short_of_steps(int64_t steps) {
    // A step lasts timer_mode_factor / PIT_STEP_RATE seconds.
    int64_t ns = steps * tick_clock.timer_mode_factor * 1000000000 / PIT_STEP_RATE - kShortOfStepNs;
    if (ns > 0) pc::idle(uint32_t(ns < kMaxIdleNs ? ns : kMaxIdleNs));
}

void tick_wait() {
    for (;;) {
        tick_accumulate();
        if (tick_clock.tick_elapsed >= tick_clock.tick_length) return;
        idle_short_of_steps(int64_t(tick_clock.tick_length - tick_clock.tick_elapsed));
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
        // The BIOS counts a tick only as counter 0 passes through 0: the processor rests until
        // just short of the reading's next wrap. The steps are taken as mode 3's, the shorter,
        // so that in mode 2 the rest ends halfway and the next one takes half of what is left.
        idle_short_of_steps(65536 - int64_t(tick_clock.last_count));
    }
    pc::con_printf("Timer Count=%ld\n", long(tick_clock.tick_elapsed));
    tick_clock.timer_mode_factor = timer_mode_for_count(tick_clock.tick_elapsed);
    pc::con_printf(tick_clock.timer_mode_factor == 2 ? "System timer mode=2\n" : "System timer mode=3\n");
}

int32_t timer_mode_for_count(int32_t count) { return count <= MODE2_LIMIT ? 2 : 1; }
