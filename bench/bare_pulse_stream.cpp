// A PulseAudio client with the trainer's stream and nothing else: bare_pulse_stream plays a 700 Hz
// tone in a stream named "bare" of the trainer's format and buffer, rendered in its write
// callback a whole block at a time, one block a request at most, on a thread of real-time
// priority (where the system allows it) as the trainer's is. What it costs, and the gaps it has,
// are the least any client with that stream has on this host. Until ended (SIGTERM, SIGINT);
// then prints "N gaps reported by the sound server in S s". In the trainer's place:
//   CLIENT=build/bare_pulse_stream tools/sound_cost.sh pulse 200 30 3
//   CLIENT=build/bare_pulse_stream SERVER=pulse tools/glitch_count.sh 0 10
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <csignal>
#include <cstdio>

#include "bench/bare_tone.h"
#include "bench/pulse_client.h"
#include "pc/audio/pulse_stream.h"

namespace {

using pc::audio::kChannels;
using pc::audio::kDeviceBlockFrames;
using pc::audio::kPulseBlockBytes;

volatile sig_atomic_t ending = 0;
void end(int) { ending = 1; }

BareTone tone;
long gaps = 0;
bool priority_set = false;
float block[kDeviceBlockFrames * kChannels];

void on_write(pa_stream* s, size_t bytes, void*) {
    if (!priority_set) {
        priority_set = true;
        sched_param p{};
        p.sched_priority = pc::audio::kAudioThreadPriority;
        pthread_setschedparam(pthread_self(), SCHED_RR, &p);
    }
    if (bytes < kPulseBlockBytes) return;
    tone.fill(block, kDeviceBlockFrames);
    pa_stream_write(s, block, kPulseBlockBytes, nullptr, 0, PA_SEEK_RELATIVE);
}

void on_underflow(pa_stream*, void*) { ++gaps; }

}  // namespace

int main() {
    std::signal(SIGTERM, end);
    std::signal(SIGINT, end);
    PulseClient client("bare");
    if (!client.connecting()) {
        std::fprintf(stderr, "bare_pulse_stream: no server\n");
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    while (!ending) {
        if (pa_mainloop_iterate(client.loop(), 1, nullptr) < 0) break;
        bool ready = false;
        if (!client.good("bare_pulse_stream", ready)) return 1;
        if (!ready || client.stream) continue;
        pa_sample_spec spec = pc::audio::pulse_stream_spec();
        pa_buffer_attr attr = pc::audio::pulse_stream_attributes();
        client.stream = pa_stream_new(client.context(), "bare", &spec, nullptr);
        if (!client.stream) return 1;
        pa_stream_set_write_callback(client.stream, on_write, nullptr);
        pa_stream_set_underflow_callback(client.stream, on_underflow, nullptr);
        if (pa_stream_connect_playback(client.stream, nullptr, &attr, pc::audio::kPulseStreamFlags, nullptr, nullptr) < 0) {
            std::fprintf(stderr, "bare_pulse_stream: no stream\n");
            return 1;
        }
        start = std::chrono::steady_clock::now();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld gaps reported by the sound server in %.0f s\n", gaps, s);
    return 0;
}
