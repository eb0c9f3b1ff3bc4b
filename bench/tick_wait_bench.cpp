// How exactly tick_wait ends its ticks on the real machine, and what it costs the processor.
// For each speed: mean, 99th percentile and maximum overshoot past the tick length (us), and the
// process CPU time as a share of the wall time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "pc/host/host_machine.h"
#include "src/shared/tick_clock.h"
#include "tests/support/trainer_fixture.h"

namespace {
double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
}  // namespace

int main() {
    setenv("MORZ_AUDIO", "none", 0);  // timing only: no sound device
    pc::HostMachine machine(pc::HostMachine::config_from_env());
    trainer_fixture::install(machine);
    calibrate_timer_mode();
    std::printf("%6s %7s %10s %10s %10s %7s\n", "speed", "ticks", "mean_us", "p99_us", "max_us", "cpu_%");
    for (int16_t speed : {1, 50, 200, 1000, 2000}) {
        int ticks = speed == 1 ? 4 : speed * 5;  // five seconds at each speed but 1
        tick_set_speed(speed);
        // The counter runs at twice the PIT input clock in mode 3 (once in mode 2).
        double tick_ns = double(tick_clock.tick_length) * tick_clock.timer_mode_factor * 1e9 / (2.0 * pc::kPitInputHz);
        std::vector<double> over;
        over.reserve(size_t(ticks));
        double cpu0 = cpu_seconds();
        uint64_t wall0 = machine.now_ns();
        for (int i = 0; i < ticks; ++i) {
            tick_start();
            uint64_t t0 = machine.now_ns();
            tick_wait();
            uint64_t t1 = machine.now_ns();
            over.push_back((double(t1 - t0) - tick_ns) / 1000.0);
        }
        double wall = double(machine.now_ns() - wall0) * 1e-9;
        double cpu = cpu_seconds() - cpu0;
        std::sort(over.begin(), over.end());
        double sum = 0;
        for (double o : over) sum += o;
        size_t p99 = std::min(over.size() - 1, size_t(double(over.size()) * 0.99));
        std::printf("%6d %7d %10.2f %10.2f %10.2f %7.1f\n", speed, ticks, sum / double(over.size()), over[p99],
                    over.back(), 100.0 * cpu / wall);
    }
    return 0;
}
