// Polled timing by PIT counter 0: one tick lasts 1/speed seconds.
#pragma once
#include <cstdint>

constexpr int32_t PIT_STEP_RATE = 2386360;   // counter steps per second in mode 3
constexpr int32_t CALIBRATION_TICKS = 18;    // BIOS ticks the calibration counts over
constexpr int32_t MODE2_LIMIT = 1800000;     // largest calibration count taken as mode 2

struct TickClock {
    int32_t timer_mode_factor = 1;  // 1 in mode 3, 2 in mode 2
    int32_t tick_length = 0;        // counter steps in one tick
    int32_t tick_elapsed = 0;       // steps since tick_start
    uint16_t last_count = 0;        // complemented counter value of the previous reading
};
extern TickClock tick_clock;

uint16_t read_timer_count();
void tick_accumulate();
void tick_set_speed(int16_t cpm);
void tick_start();
void tick_wait();
// Lets the processor idle until a little short of steps counter steps from now (at most 10 ms,
// less than the counter takes to wrap): a poll loop then reads the counter only for the rest.
void idle_short_of_steps(int64_t steps);
uint32_t bios_tick_count();
void calibrate_timer_mode();
// The factor a calibration count selects: 2 (mode 2) up to MODE2_LIMIT, else 1.
int32_t timer_mode_for_count(int32_t count);
