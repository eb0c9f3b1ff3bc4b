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
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = loop ? pa_context_new(pa_mainloop_get_api(loop), "bare") : nullptr;
    if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        std::fprintf(stderr, "bare_pulse_stream: no server\n");
        return 1;
    }
    pa_stream* stream = nullptr;
    auto start = std::chrono::steady_clock::now();
    while (!ending) {
        if (pa_mainloop_iterate(loop, 1, nullptr) < 0) break;
        pa_context_state_t state = pa_context_get_state(context);
        if (!PA_CONTEXT_IS_GOOD(state)) {
            std::fprintf(stderr, "bare_pulse_stream: the server went away\n");
            return 1;
        }
        if (state != PA_CONTEXT_READY || stream) continue;
        pa_sample_spec spec = pc::audio::pulse_stream_spec();
        pa_buffer_attr attr = pc::audio::pulse_stream_attributes();
        stream = pa_stream_new(context, "bare", &spec, nullptr);
        if (!stream) return 1;
        pa_stream_set_write_callback(stream, on_write, nullptr);
        pa_stream_set_underflow_callback(stream, on_underflow, nullptr);
        if (pa_stream_connect_playback(stream, nullptr, &attr, pc::audio::kPulseStreamFlags, nullptr, nullptr) < 0) {
            std::fprintf(stderr, "bare_pulse_stream: no stream\n");
            return 1;
        }
        start = std::chrono::steady_clock::now();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld gaps reported by the sound server in %.0f s\n", gaps, s);
    if (stream) {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return 0;
}
