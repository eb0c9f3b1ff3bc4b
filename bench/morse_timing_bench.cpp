// Sends five-character groups through the real sender, the host machine's tick clock and the
// speaker renderer into a WAV file written live: 60 s at 200 and at 1000 characters per minute,
// 30 s at 2000. Finds every keying edge in the file and compares it with the tick arithmetic (a
// tick of 2386360 / speed counter steps, one more when odd since counter 0 counts in twos, a
// step half a clock of the timer chip), aligned on the first edge. Prints per speed: the edges
// found and written; the largest and mean edge error, and the largest of the port writes'
// stamps alone; the speed the edges keep against the arithmetic; the renderer's own error (each
// edge against its stamp plus the latency); the CPU share; the largest lag of the emulated
// clock and the lags dropped.
// Usage: morse_timing_bench [--busy|--memory] [directory for the WAV files, default /tmp [SPEED]]
//   --busy: a spinning process on every core all the while; --memory: a process streaming
//   through a large array on every core. SPEED: that speed alone (60 s).
// morse_timing_bench --sdl STAMPS [SPEED]: a minute at 1000 (or SPEED) through the sound device
// (PipeWire's own stream, or SDL's) instead, with each edge's stamp (emulated ns, 1 down / 0 up) written to STAMPS, to set against
// a recording of the device (tools/wav_keying.cpp --stamps, tools/pulse_keying.sh); prints the
// CPU of each thread too. MORZ_BENCH_LEAD_MS: the silence before the first group (default 2500);
// MORZ_BENCH_PAUSES: that many pauses of 3 s among the groups, in which the device rests;
// MORZ_BENCH_LATENCIES: a file for each edge's latency (with MORZ_BENCH_CAPTURE);
// MORZ_BENCH_SECONDS: the groups' length instead of a minute.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/busy_cores.h"
#include "bench/monitor_capture.h"
#include "pc/audio/audio_format.h"
#include "pc/audio/keying_edges.h"
#include "pc/audio/render_pacer.h"
#include "pc/audio/speaker_source.h"
#include "pc/host/host_machine.h"
#include "pc/pc.h"
#include "src/morse/morse_sender.h"
#include "src/morse/morse_table.h"
#include "src/morse/tone.h"
#include "src/shared/line_store.h"
#include "src/shared/tick_clock.h"
#include "tests/support/trainer_fixture.h"

namespace {
constexpr double kSampleUs = 1e6 / pc::audio::kSampleRate;
constexpr double kMaxSpeedError = 0.005;  // per cent
constexpr uint64_t kPauseNs = 3000000000;  // longer than a device's rest takes to come

struct Edge {
    long tick;      // the step in which the tone switched
    bool down;
    uint64_t t_ns;  // the stamp of its port write
    uint64_t host_ns;  // the host's time when the port was written
};

// The host machine, with the tone's port writes recorded.
class BenchMachine : public pc::HostMachine {
public:
    BenchMachine() : HostMachine(config_from_env()) {}
    void sound_port_written(uint16_t port, uint8_t value, uint64_t t_ns) override {
        bool now_on = (value & 3) == 3;
        if (port == 0x61 && now_on != on_) edges.push_back({tick, now_on, t_ns, host_ns()});
        if (port == 0x61) on_ = now_on;
        HostMachine::sound_port_written(port, value, t_ns);
    }
    long tick = 0;
    std::vector<Edge> edges;

private:
    bool on_ = false;
};

// CPU seconds of each thread of the process by name (utime + stime from /proc).
std::vector<std::pair<std::string, double>> thread_cpu() {
    std::vector<std::pair<std::string, double>> threads;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return threads;
    const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::FILE* f = std::fopen(("/proc/self/task/" + std::string(e->d_name) + "/stat").c_str(), "r");
        if (!f) continue;
        char line[1024] = {};
        size_t n = std::fread(line, 1, sizeof line - 1, f);
        std::fclose(f);
        line[n] = 0;
        std::string text(line);
        size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        unsigned long long ut = 0, st = 0;
        // After the name: state, then fields 4 to 13 of stat, then utime and stime.
        if (std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &ut, &st) != 2)
            continue;
        threads.push_back({std::string(e->d_name) + " " + text.substr(open + 1, close - open - 1), double(ut + st) * tick});
    }
    closedir(dir);
    return threads;
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Five-character groups of letters and figures, about the given number of characters.
std::string groups(size_t chars) {
    static const char pool[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint32_t state = 12345;
    std::string text;
    while (text.size() < chars) {
        for (int i = 0; i < 5; ++i) {
            state = state * 214013u + 2531011u;
            text += pool[(state >> 16) % 36];
        }
        text += ' ';
    }
    return text;
}

bool run(int16_t speed, int seconds, const std::string& dir, const char* sdl_stamps = nullptr) {
    std::string path = dir + "/morz-bench-" + std::to_string(speed) + ".wav";
    setenv("MORZ_AUDIO", sdl_stamps ? "auto" : ("wav:" + path).c_str(), 1);
    std::string text = groups(size_t(speed) * size_t(seconds) / 60);
    // Through SDL: MORZ_BENCH_LEAD_MS of silence before the first group (2500 by default, as the
    // trainer's menus give the device time to start), and MORZ_BENCH_PAUSES pauses of kPauseNs
    // spread through the groups, in each of which the device rests.
    const char* lead = std::getenv("MORZ_BENCH_LEAD_MS");
    const uint32_t lead_ms = lead && *lead ? uint32_t(std::atoi(lead)) : 2500u;
    const char* pauses = sdl_stamps ? std::getenv("MORZ_BENCH_PAUSES") : nullptr;
    std::vector<std::string> parts;
    {
        size_t n = size_t(pauses && *pauses ? std::atoi(pauses) : 0) + 1, groups_n = text.size() / 6;
        for (size_t i = 0; i < n; ++i) parts.push_back(text.substr(i * groups_n / n * 6, ((i + 1) * groups_n / n - i * groups_n / n) * 6));
    }
    std::vector<size_t> part_first_edge;
    std::vector<Edge> edges;
    int32_t tick_length = 0;
    double cpu = 0, wall = 0, largest_lag_ms = 0, dropped_ms = 0;
    uint64_t drops = 0;
    double budget_ms = 0;
    uint64_t renders = 0, renders_in_vain = 0, anchors = 0, rests = 0;
    int64_t underruns = -1;
    std::string output;
    std::vector<std::pair<std::string, double>> threads0, threads1;
    MonitorCapture capture;
    bool capturing = false;
    uint64_t origin_ns = 0;  // CLOCK_MONOTONIC of the machine's time 0
    {
        auto machine = std::make_unique<BenchMachine>();
        trainer_fixture::install(*machine);
        morse_table_build();
        line_store.document_lines = 30000;
        tone_set_frequency(800);
        tick_set_speed(speed);
        tick_length = tick_clock.tick_length;
        // A tenth of a second of silence first; through SDL the lead above.
        if (sdl_stamps && std::getenv("MORZ_BENCH_CAPTURE")) capturing = capture.open();
        {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            origin_ns = uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec) - machine->host_ns();
        }
        pc::idle(sdl_stamps ? lead_ms * 1000000u : 100000000u);
        double cpu0 = cpu_seconds();
        threads0 = thread_cpu();
        uint64_t t0 = machine->host_ns();
        machine->tick = 0;
        for (size_t part = 0; part < parts.size(); ++part) {
            // The device rests meanwhile; idles of 10 ms, as the program's tick waits make.
            for (uint64_t t = 0; part > 0 && t < kPauseNs; t += 10000000) pc::idle(10000000);
            part_first_edge.push_back(machine->edges.size());
            for (;; ++machine->tick) {
                tick_start();
                int16_t done = send_step(parts[part].c_str(), -1, -1);
                tick_wait();
                if (done) break;
            }
        }
        wall = double(machine->host_ns() - t0) / 1e9;
        cpu = cpu_seconds() - cpu0;
        threads1 = thread_cpu();
        largest_lag_ms = double(machine->clock().largest_lag()) / 1e6;
        drops = machine->clock().drops();
        dropped_ms = double(machine->clock().dropped_ns()) / 1e6;
        edges = machine->edges;
        budget_ms = double(machine->clock().budget()) / 1e6;
        if (const pc::audio::RenderPacer* p = machine->pacer()) {
            renders = p->renders();
            renders_in_vain = p->late_renders();
            anchors = p->anchors();
        }
        rests = machine->audio_rests();
        underruns = machine->audio_underruns();
        output = machine->audio_output();
        if (sdl_stamps) pc::idle(500000000u);  // the last tone through the server
        capture.close();
        pc::install(nullptr);
    }  // the WAV file is finished here

    if (sdl_stamps) {
        std::FILE* f = std::fopen(sdl_stamps, "w");
        if (!f) return false;
        for (const Edge& e : edges) std::fprintf(f, "%llu %d\n", (unsigned long long)e.t_ns, e.down ? 1 : 0);
        std::fclose(f);
        std::printf("%d cpm: %zu edges through %s in %.1f s, CPU %.2f %%, lag max %.2f ms, drops %llu (%.1f ms), budget at "
                    "the end %.1f ms, %llu renders, %llu of them found the machine behind, %llu anchors, %llu rests\n",
                    speed, edges.size(), output.c_str(), wall, 100 * cpu / wall, largest_lag_ms, (unsigned long long)drops,
                    dropped_ms, budget_ms, (unsigned long long)renders, (unsigned long long)renders_in_vain,
                    (unsigned long long)anchors, (unsigned long long)rests);
        if (underruns >= 0) std::printf("  %lld gaps reported by the sound server\n", (long long)underruns);
        if (capturing) {
            // From each port write (on the host's clock) to its edge's arrival in the recording of
            // the sink's monitor.
            auto found = pc::audio::find_keying_edges(capture.left, pc::audio::SpeakerSource::kAmplitude, 40);
            std::vector<double> ms;
            for (size_t i = 0; i < found.size() && i < edges.size(); ++i)
                ms.push_back((double(capture.arrival_ns(found[i].frame)) - double(origin_ns + edges[i].host_ns)) / 1e6);
            if (const char* dump = std::getenv("MORZ_BENCH_LATENCIES"); dump && found.size() == edges.size()) {
                // Each edge: its index, its write's host time and stamp (ms), from the write to it (ms).
                if (std::FILE* f = std::fopen(dump, "w")) {
                    for (size_t i = 0; i < ms.size(); ++i)
                        std::fprintf(f, "%zu %.3f %.3f %.2f\n", i, double(edges[i].host_ns) / 1e6, double(edges[i].t_ns) / 1e6, ms[i]);
                    std::fclose(f);
                }
            }
            if (parts.size() > 1) {
                // The recording's edges in runs split by the pauses, each set against its part.
                std::printf("  per part, edges recorded / stamped and from its first port write to its edge:");
                size_t at = 0;
                for (size_t i = 0; i < part_first_edge.size(); ++i) {
                    size_t end = at + 1;
                    while (end < found.size() && found[end].frame - found[end - 1].frame < 1.5 * pc::audio::kSampleRate) ++end;
                    size_t first = part_first_edge[i];
                    size_t stamped = (i + 1 < part_first_edge.size() ? part_first_edge[i + 1] : edges.size()) - first;
                    double lat = at < found.size() ? (double(capture.arrival_ns(found[at].frame)) -
                                                      double(origin_ns + edges[first].host_ns)) / 1e6 : 0;
                    std::printf(" %zu/%zu %.1f ms;", end - at, stamped, lat);
                    at = end;
                }
                std::printf("\n");
            }
            if (found.size() == edges.size() && !ms.empty())
                std::printf("  from the first port write to its edge: %.1f ms\n", ms[0]);
            std::sort(ms.begin(), ms.end());
            if (found.size() == edges.size() && !ms.empty()) {
                std::printf("  from a port write to its edge in the monitor's recording (at most %.1f ms late): min %.1f, "
                            "median %.1f, max %.1f ms over %zu edges\n",
                            MonitorCapture::block_frames() / 48.0, ms.front(), ms[ms.size() / 2], ms.back(), ms.size());
            } else {
                std::printf("  recording of the monitor: %zu edges found for %zu stamps\n", found.size(), edges.size());
            }
        }
        for (const auto& [name, seconds] : threads1) {
            double before = 0;
            for (const auto& [name0, seconds0] : threads0)
                if (name0 == name) before = seconds0;
            std::printf("  thread %s: CPU %.2f %%\n", name.c_str(), 100 * (seconds - before) / wall);
        }
        return true;
    }

    std::vector<float> left = pc::audio::read_wav_channel(path.c_str(), 0);
    auto found = pc::audio::find_keying_edges(left, pc::audio::SpeakerSource::kAmplitude, 40);
    bool same = found.size() == edges.size();
    for (size_t i = 0; same && i < found.size(); ++i) same = found[i].down == edges[i].down;
    const double tick_s = double(tick_length + tick_length % 2) / (2.0 * double(pc::kPitInputHz));
    double mean = 0, worst = 0, render_worst = 0, speed_error = 0, stamp_worst = 0;
    double stamp_ppm = 0;  // the stamps' rate against the arithmetic: a line through them
    {
        double sx = 0, sy = 0, sxx = 0, sxy = 0, n = double(edges.size());
        for (const Edge& e : edges) {
            double x = double(e.tick - edges[0].tick) * tick_s * 1e9;
            double ideal = double(edges[0].t_ns) + x;
            stamp_worst = std::max(stamp_worst, std::fabs(double(e.t_ns) - ideal) / 1e3);
            double y = double(e.t_ns - edges[0].t_ns);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        if (edges.size() > 1) stamp_ppm = ((n * sxy - sx * sy) / (n * sxx - sx * sx) - 1) * 1e6;
    }
    if (same && found.size() > 1) {
        double origin = found[0].frame / pc::audio::kSampleRate;
        double sx = 0, sy = 0, sxx = 0, sxy = 0, n = double(found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            double stamp = double(edges[i].t_ns) * pc::audio::kSampleRate / 1e9 + pc::audio::kLatencyFrames;
            render_worst = std::max(render_worst, std::fabs(found[i].frame - stamp) * kSampleUs);
            double y = found[i].frame / pc::audio::kSampleRate;
            double x = double(edges[i].tick - edges[0].tick);
            double err = std::fabs(y - (origin + x * tick_s)) * 1e6;
            mean += err;
            worst = std::max(worst, err);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        mean /= n;
        double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);  // seconds a tick
        speed_error = (tick_s / slope - 1) * 100;
    }
    bool ok = same && worst <= kSampleUs && std::fabs(speed_error) <= kMaxSpeedError;
    std::printf("%5d cpm %3d s  edges %4zu/%4zu%s  error max %6.1f mean %5.1f us (stamps %4.1f, %+.2f ppm)  speed %+.4f %%  renderer max %5.1f us  "
                "CPU %.2f %%  lag max %.2f ms  drops %llu (%.1f ms)%s\n",
                speed, seconds, found.size(), edges.size(), same ? "" : " MISMATCH", worst, mean, stamp_worst, stamp_ppm, speed_error,
                render_worst, 100 * cpu / wall, largest_lag_ms, (unsigned long long)drops, dropped_ms,
                ok ? "" : "  NOT MET");
    return ok;
}
}  // namespace

// MORZ_BENCH_SECONDS: the groups' length through the device (a minute by default).
int sdl_seconds() {
    const char* v = std::getenv("MORZ_BENCH_SECONDS");
    int n = v && *v ? std::atoi(v) : 0;
    return n > 0 && n <= 600 ? n : 60;
}

int main(int argc, char** argv) {
    BusyCores::Load load = BusyCores::flag(argc, argv);
    BusyCores busy(load);
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--sdl")
        return run(argc == 4 ? int16_t(std::atoi(argv[3])) : 1000, sdl_seconds(), "/tmp", argv[2]) ? 0 : 1;
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    if (busy.count()) std::printf("%zu %s processes\n", busy.count(), BusyCores::name(load));
    bool ok = true;
    if (argc > 2) {
        ok = run(int16_t(std::atoi(argv[2])), 60, dir);
    } else {
        const std::pair<int16_t, int> runs[] = {{200, 60}, {1000, 60}, {2000, 30}};
        for (auto [speed, seconds] : runs) ok = run(speed, seconds, dir) && ok;
    }
    std::printf("%s\n", ok ? "every edge within one sample, the speed within 0.005 %" : "BOUNDS NOT MET");
    return ok ? 0 : 1;
}
