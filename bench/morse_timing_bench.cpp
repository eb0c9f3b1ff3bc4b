// Sends a fixed text (PARIS repeated, then five-character groups) through the real sender,
// the host machine's tick clock and the speaker renderer into a WAV file at 200, 1000 and 2000
// characters per minute; finds every keying edge in the file and compares it with its ideal
// time from the tick arithmetic (6 ticks a dot, a tick of tick_length / 2386360 s).
// Usage: morse_timing_bench [directory for the WAV files, default /tmp]
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pc/audio/audio_format.h"
#include "pc/audio/keying_edges.h"
#include "pc/audio/speaker_source.h"
#include "pc/host/host_machine.h"
#include "pc/pc.h"
#include "src/morse/morse_sender.h"
#include "src/morse/morse_table.h"
#include "src/shared/tick_clock.h"
#include "src/morse/tone.h"
#include "src/shared/line_store.h"
#include "tests/support/trainer_fixture.h"

namespace {
const char kText[] =
    "PARIS PARIS PARIS PARIS PARIS "
    "KXQVB 7TZ0M RWJ4P 9ALUE H2YDC SGN8F 1OIQ6 VZ3BK TMX5W E0JRA";

struct Edge {
    long call;      // the send_step call (tick) in which the tone switched
    bool down;
    uint64_t t_ns;  // the emulated time just after the port write
};

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool run(int16_t speed, const std::string& dir) {
    std::string path = dir + "/morz-bench-" + std::to_string(speed) + ".wav";
    setenv("MORZ_AUDIO", ("wav:" + path).c_str(), 1);
    std::vector<Edge> edges;
    int32_t tick_length = 0;
    double cpu = 0, wall = 0;
    long late_ticks = 0;  // ticks that ended more than 50 us after their length
    double longest_late = 0, late_sum = 0;
    {
        auto machine = std::make_unique<pc::HostMachine>(pc::HostMachine::config_from_env());
        trainer_fixture::install(*machine);
        morse_table_build();
        line_store.document_lines = 30000;
        tone_set_frequency(800);
        tick_set_speed(speed);
        tick_length = tick_clock.tick_length;
        pc::idle(100000000);  // a tenth of a second of silence first
        double cpu0 = cpu_seconds();
        uint64_t t0 = machine->now_ns();
        bool on = false;
        const double tick_ns = double(tick_clock.tick_length) * 1e9 / PIT_STEP_RATE;
        uint64_t tick_begin = machine->now_ns();
        for (long call = 0;; ++call) {
            tick_start();
            int16_t done = send_step(kText, -1, -1);
            bool now_on = (machine->port61() & 3) == 3;
            if (now_on != on) edges.push_back({call, now_on, machine->now_ns()});
            on = now_on;
            tick_wait();
            uint64_t tick_end = machine->now_ns();
            double over = double(tick_end - tick_begin) - tick_ns;
            if (over > 50000) {
                ++late_ticks;
                longest_late = std::max(longest_late, over / 1000);
                late_sum += over / 1000;
            }
            tick_begin = tick_end;
            if (done) break;
        }
        wall = double(machine->now_ns() - t0) / 1e9;
        cpu = cpu_seconds() - cpu0;
        pc::install(nullptr);
    }  // the WAV file is finished here

    std::vector<float> left = pc::audio::read_wav_channel(path.c_str(), 0);
    auto found = pc::audio::find_keying_edges(left, pc::audio::SpeakerSource::kAmplitude, 40);
    const double tick_s = double(tick_length) / PIT_STEP_RATE;
    bool same = found.size() == edges.size();
    for (size_t i = 0; same && i < found.size(); ++i) same = found[i].down == edges[i].down;
    // Against the nominal tick, aligned on the first key-down edge; and against the tick the
    // run actually kept (a least-squares line through the edges), which leaves the jitter alone.
    double mean = 0, worst = 0, fit_mean = 0, fit_worst = 0, measured = 0, render_worst = 0;
    if (same && found.size() > 1) {
        // The renderer alone: each edge in the file against the time its port write was made.
        for (size_t i = 0; i < found.size(); ++i) {
            double stamp = double(edges[i].t_ns) * 48e-6 + pc::audio::kLatencyFrames;
            render_worst = std::max(render_worst, std::fabs(found[i].frame - stamp) / 48000.0 * 1e6);
        }
        double origin = found[0].frame / 48000.0 - double(edges[0].call) * tick_s;
        double sx = 0, sy = 0, sxx = 0, sxy = 0, n = double(found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            double y = found[i].frame / 48000.0;
            double x = double(edges[i].call);
            double err = std::fabs(y - (origin + x * tick_s)) * 1e6;
            mean += err;
            worst = std::max(worst, err);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        mean /= n;
        double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        double intercept = (sy - slope * sx) / n;
        for (size_t i = 0; i < found.size(); ++i) {
            double err = std::fabs(found[i].frame / 48000.0 - (intercept + slope * double(edges[i].call))) * 1e6;
            fit_mean += err;
            fit_worst = std::max(fit_worst, err);
        }
        fit_mean /= n;
        measured = 1.0 / slope;  // ticks per second: characters per minute
    }
    std::printf("%5d cpm  edges %3zu/%3zu%s  error vs nominal tick: mean %8.1f max %8.1f us  vs kept tick: mean %5.1f max "
                "%6.1f us  speed %8.2f (%+.3f %%)  CPU %.2f s in %.1f s  renderer vs port writes: max %.1f us  "
                "ticks late by over 50 us: %ld (longest %.0f us, together %.0f us)\n",
                speed, found.size(), edges.size(), same ? "" : " MISMATCH", mean, worst, fit_mean, fit_worst, measured,
                (measured / speed - 1) * 100, cpu, wall, render_worst, late_ticks, longest_late, late_sum);
    return same && fit_worst <= 50 && std::fabs(measured / speed - 1) <= 0.001;
}
}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    bool ok = true;
    for (int16_t speed : {200, 1000, 2000}) ok = run(speed, dir) && ok;
    std::printf("%s\n", ok ? "all edges within 50 us, speed within 0.1 %" : "BOUNDS NOT MET");
    return ok ? 0 : 1;
}
