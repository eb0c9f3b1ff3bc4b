// Watches the host for stalls, so that a gap in the sound can be told from a machine that stopped
// running everyone for a while: stall_watch [THRESHOLD_MS]. Until ended (SIGTERM, SIGINT), one
// thread of normal priority sleeps 2 ms at a time and prints every wake-up later than
// THRESHOLD_MS (default 4), and every 100 ms prints the processors that had time stolen by the
// hypervisor meanwhile (/proc/stat's steal, in its ticks of 10 ms). One line each, the time first
// (CLOCK_REALTIME, seconds):
//   T late MS
//   T steal cpuN TICKS [cpuM TICKS...]
// and at the end: "watched S s: N wake-ups late by THRESHOLD_MS or more, the largest MS ms".
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
volatile sig_atomic_t ending = 0;
void end(int) { ending = 1; }

double seconds(const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) * 1e-9; }

double wall() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return seconds(t);
}

// Each processor's stolen ticks so far, in the order of /proc/stat's cpuN lines.
std::vector<long long> steal_ticks() {
    std::vector<long long> ticks;
    std::ifstream stat("/proc/stat");
    std::string line;
    while (std::getline(stat, line)) {
        if (line.compare(0, 3, "cpu") != 0 || line.size() < 4 || line[3] == ' ') continue;
        std::istringstream fields(line);
        std::string name;
        long long v[8] = {};
        fields >> name;
        for (long long& f : v) fields >> f;
        ticks.push_back(v[7]);  // user nice system idle iowait irq softirq steal
    }
    return ticks;
}
}  // namespace

int main(int argc, char** argv) {
    double threshold_ms = argc > 1 ? std::atof(argv[1]) : 4.0;
    if (threshold_ms <= 0) {
        std::fprintf(stderr, "usage: stall_watch [THRESHOLD_MS]\n");
        return 2;
    }
    signal(SIGTERM, end);
    signal(SIGINT, end);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    const long period_ns = 2000000;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const double start = seconds(next);
    double next_steal = start + 0.1;
    std::vector<long long> stolen = steal_ticks();
    long late = 0;
    double largest_ms = 0;
    while (!ending) {
        next.tv_nsec += period_ns;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) continue;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        double late_ms = (seconds(now) - seconds(next)) * 1e3;
        if (late_ms > largest_ms) largest_ms = late_ms;
        if (late_ms >= threshold_ms) {
            ++late;
            std::printf("%.6f late %.3f\n", wall() - late_ms * 1e-3, late_ms);
            next = now;  // sleep on from here, not in a burst to make up
        }
        if (seconds(now) >= next_steal) {
            next_steal += 0.1;
            std::vector<long long> ticks = steal_ticks();
            std::string line;
            for (size_t i = 0; i < ticks.size() && i < stolen.size(); ++i)
                if (ticks[i] > stolen[i])
                    line += " cpu" + std::to_string(i) + " " + std::to_string(ticks[i] - stolen[i]);
            if (!line.empty()) std::printf("%.6f steal%s\n", wall(), line.c_str());
            stolen = ticks;
        }
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("watched %.0f s: %ld wake-ups late by %g ms or more, the largest %.3f ms\n",
                seconds(now) - start, late, threshold_ms, largest_ms);
    return 0;
}
