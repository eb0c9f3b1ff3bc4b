// The least a PipeWire client with the trainer's stream costs: bare_pipewire_stream plays a 700 Hz
// tone in a stream of the trainer's format and block (48 kHz stereo float, a quantum of one
// block asked for), rendered in the stream's process callback on PipeWire's real-time data
// thread, so that the process wakes once a cycle and does nothing else. Until ended (SIGTERM,
// SIGINT). tools/sound_cost.sh measures it in the trainer's place:
//   CLIENT=build/bare_pipewire_stream tools/sound_cost.sh pipewire 200 30 3
// MORZ_BARE_WAKE=signal|timer adds a second thread woken once a cycle, as the trainer's machine
// is, and doing next to nothing: signal, by the callback through a condition variable, as the
// trainer's renders wake it; timer, by a timer of its own set a millisecond after the cycle's
// callback is due, so that the callback wakes nobody. What a second wake-up a cycle costs.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>
#include <time.h>

#include "bench/bare_tone.h"
#include "pc/audio/pipewire_stream.h"

namespace {

enum class Wake { none, signal, timer };

pw_main_loop* loop = nullptr;
pw_stream* stream = nullptr;
BareTone tone;
Wake wake = Wake::none;
std::atomic<bool> ending{false};
std::mutex mu;
std::condition_variable cv;
uint64_t cycles = 0;                   // under mu
std::atomic<uint64_t> last_cycle_ns{0};  // the latest callback, on the monotonic clock
volatile uint64_t work = 0;

constexpr uint64_t kCycleNs = uint64_t(pc::audio::kDeviceBlockFrames) * 1000000000u / pc::audio::kSampleRate;
constexpr uint64_t kAfterCycleNs = 1000000;

uint64_t monotonic_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

void end(int) {
    ending = true;
    if (loop) pw_main_loop_quit(loop);
}

void process(void*) {
    pc::audio::pipewire_fill_buffer(stream, [](float* stereo, int frames) { tone.fill(stereo, frames); });
    if (wake == Wake::signal) {
        {
            std::lock_guard<std::mutex> lock(mu);
            ++cycles;
        }
        cv.notify_one();
    } else if (wake == Wake::timer) {
        last_cycle_ns.store(monotonic_ns(), std::memory_order_release);
    }
}

// The second thread: one wake-up a cycle, and a token amount of work.
void woken_thread() {
    uint64_t seen = 0;
    while (!ending) {
        if (wake == Wake::signal) {
            std::unique_lock<std::mutex> lock(mu);
            cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return cycles != seen || ending; });
            seen = cycles;
        } else {
            uint64_t at = last_cycle_ns.load(std::memory_order_acquire) + kCycleNs + kAfterCycleNs;
            if (uint64_t now = monotonic_ns(); at <= now) at = now + kCycleNs;
            timespec ts{time_t(at / 1000000000u), long(at % 1000000000u)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
        }
        for (int i = 0; i < 100; ++i) work = work + uint64_t(i);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* w = std::getenv("MORZ_BARE_WAKE")) {
        std::string_view v(w);
        if (v == "signal") wake = Wake::signal;
        else if (v == "timer") wake = Wake::timer;
        else if (!v.empty() && v != "none") {
            std::fprintf(stderr, "bare_pipewire_stream: MORZ_BARE_WAKE is signal, timer or none\n");
            return 2;
        }
    }
    pw_init(&argc, &argv);
    loop = pw_main_loop_new(nullptr);
    if (!loop) {
        std::fprintf(stderr, "bare_pipewire_stream: no PipeWire loop\n");
        return 1;
    }
    std::signal(SIGTERM, end);
    std::signal(SIGINT, end);
    static const pw_stream_events events = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.process = process;
        return e;
    }();
    stream = pw_stream_new_simple(pw_main_loop_get_loop(loop), "bare", pc::audio::pipewire_stream_properties("bare"),
                                  &events, nullptr);
    uint8_t pod[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod, sizeof(pod));
    const spa_pod* params[1] = {pc::audio::pipewire_stream_format(builder)};
    auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (!stream || pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) != 0) {
        std::fprintf(stderr, "bare_pipewire_stream: no stream\n");
        return 1;
    }
    std::thread second;
    if (wake != Wake::none) second = std::thread(woken_thread);
    pw_main_loop_run(loop);
    ending = true;
    cv.notify_one();
    if (second.joinable()) second.join();
    pw_stream_destroy(stream);
    pw_main_loop_destroy(loop);
    pw_deinit();
    return 0;
}
