// What tick_wait costs on the real machine and how its ticks keep the arithmetic. For each
// speed, five seconds of ticks (four ticks at speed 1): the counter readings per tick (mean and
// most), the host's wake-ups a second, the process CPU time as a share of the host's wall
// time, the tick on the emulated clock against the arithmetic (2386360 / speed counter steps,
// one more when odd, a step half a clock of the timer chip; mean and largest difference), the
// largest lag and the lags dropped.
// Usage: tick_wait_bench [--busy|--memory]   (a spinning or memory-streaming process on every core)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench/busy_cores.h"
#include "pc/host/host_machine.h"
#include "src/shared/tick_clock.h"
#include "tests/support/trainer_fixture.h"

namespace {
double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The host machine, with the latches of counter 0 counted.
class BenchMachine : public pc::HostMachine {
public:
    BenchMachine() : HostMachine(config_from_env()) {}
    uint64_t latches = 0;

protected:
    void port_written(uint16_t port, uint8_t value) override {
        if (port == 0x43 && value == 0x00) ++latches;
    }
};
}  // namespace

int main(int argc, char** argv) {
    BusyCores::Load load = BusyCores::flag(argc, argv);
    BusyCores busy(load);
    if (busy.count()) std::printf("%zu %s processes\n", busy.count(), BusyCores::name(load));
    setenv("MORZ_AUDIO", "none", 0);  // timing only: no sound device
    BenchMachine machine;
    trainer_fixture::install(machine);
    calibrate_timer_mode();
    std::printf("%6s %7s %9s %9s %8s %7s %11s %10s %10s %6s\n", "speed", "ticks", "readings", "most", "wakes/s",
                "cpu_%", "tick_diff", "max_diff", "lag_ms", "drops");
    for (int16_t speed : {1, 50, 200, 1000, 2000}) {
        int ticks = speed == 1 ? 4 : speed * 5;
        tick_set_speed(speed);
        int32_t steps = tick_clock.tick_length * tick_clock.timer_mode_factor;
        double tick_ns = double(steps + steps % 2) * 1e9 / (2.0 * double(pc::kPitInputHz));
        uint64_t most = 0, drops0 = machine.clock().drops();
        double diff_sum = 0, diff_max = 0;
        double cpu0 = cpu_seconds();
        uint64_t host0 = machine.host_ns(), latches0 = machine.latches, wakes0 = machine.clock().wake_ups();
        for (int i = 0; i < ticks; ++i) {
            uint64_t latches = machine.latches;
            tick_start();
            uint64_t t0 = machine.now_ns();
            tick_wait();
            double diff = double(machine.now_ns() - t0) - tick_ns;
            diff_sum += diff;
            diff_max = std::max(diff_max, std::fabs(diff));
            most = std::max(most, machine.latches - latches);
        }
        double wall = double(machine.host_ns() - host0) * 1e-9;
        double cpu = cpu_seconds() - cpu0;
        std::printf("%6d %7d %9.2f %9llu %8.0f %7.2f %11.3f %10.3f %10.2f %6llu\n", speed, ticks,
                    double(machine.latches - latches0) / ticks, (unsigned long long)most,
                    double(machine.clock().wake_ups() - wakes0) / wall, 100.0 * cpu / wall,
                    diff_sum / ticks / 1000, diff_max / 1000, double(machine.clock().largest_lag()) / 1e6,
                    (unsigned long long)(machine.clock().drops() - drops0));
    }
    std::printf("tick differences in us; the lag is the largest since the start\n");
    return 0;
}
