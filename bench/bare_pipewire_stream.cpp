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
// MORZ_BARE_PIN=1 keeps both threads on the processor the data thread first ran on; =server keeps
// the data thread on the processor of the server's audio thread, as the trainer's renders do.
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

#include <sched.h>
#include <time.h>

#include "bench/bare_tone.h"
#include "pc/audio/pipewire_stream.h"
#include "pc/audio/server_thread.h"
#include "pc/thread_cpu.h"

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
bool pin = false;                      // MORZ_BARE_PIN=1: both threads on the data thread's CPU
bool pin_server = false;               // MORZ_BARE_PIN=server: the data thread on the server's
std::atomic<int> data_cpu{-1};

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
    if (pin_server && data_cpu.load(std::memory_order_relaxed) < 0) {
        // Looked up once, at the first cycle: the core is connected by then.
        int cpu = pc::audio::realtime_thread_cpu(pc::audio::socket_peer_pid(pc::audio::pipewire_socket_path()));
        if (cpu >= 0) pc::keep_thread_to_cpu(cpu);
        data_cpu.store(cpu >= 0 ? cpu : INT_MAX, std::memory_order_release);
    }
    if (pin && data_cpu.load(std::memory_order_relaxed) < 0) {
        int cpu = sched_getcpu();
        pc::keep_thread_to_cpu(cpu);
        data_cpu.store(cpu, std::memory_order_release);
    }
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
    bool pinned = false;
    while (!ending) {
        if (pin && !pinned && data_cpu.load(std::memory_order_acquire) >= 0) {
            pc::keep_thread_to_cpu(data_cpu.load());
            pinned = true;
        }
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
    if (const char* p = std::getenv("MORZ_BARE_PIN")) {
        pin = std::string_view(p) == "1";
        pin_server = std::string_view(p) == "server";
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
