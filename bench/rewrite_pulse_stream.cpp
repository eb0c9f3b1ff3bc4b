// A PulseAudio client that keeps a long buffer and is still heard soon after each change: a 700 Hz
// tone keyed on and off EDGES times a second, where each edge overwrites what is queued from
// MARGIN ms past what is heard (a seek back, then the new sound), and the buffer otherwise holds
// BUFFER ms of the sound as it stands. What the server costs for such a stream, against the
// trainer's short one (bare_pulse_stream), is what a design of rewrites would cost it:
//   CLIENT="build/rewrite_pulse_stream 103 200 15" tools/sound_cost.sh pulse 1000 20 3
// Until ended (SIGTERM, SIGINT); then prints the gaps the server reported and the rewrites.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/pulse_client.h"
#include "pc/audio/pulse_stream.h"

namespace {

constexpr int kRate = pc::audio::kSampleRate;
constexpr int kChannels = pc::audio::kChannels;
constexpr size_t kFrameBytes = pc::audio::kPulseFrameBytes;
using Clock = std::chrono::steady_clock;

volatile sig_atomic_t ending = 0;
void end(int) { ending = 1; }

long long written = 0;  // frames written: the stream's write index
bool keyed = false;
long gaps = 0, rewrites = 0;
long long rewritten = 0;
std::vector<float> block;

// The frame being heard, from the server's timing (interpolated between its updates).
long long heard(pa_stream* s) {
    pa_usec_t us = 0;
    if (pa_stream_get_time(s, &us) < 0) return 0;
    return (long long)(us * kRate / 1000000);
}

// The sound as it stands, for frames [from, from + n): the tone's phase follows the frame, so a
// rewrite carries it on.
void fill(long long from, long long n) {
    block.resize(size_t(n) * kChannels);
    for (long long i = 0; i < n; ++i) {
        float v = keyed ? float(0.2 * std::sin(2 * M_PI * 700 * double(from + i) / kRate)) : 0.f;
        for (int c = 0; c < kChannels; ++c) block[size_t(i) * kChannels + c] = v;
    }
}

void on_write(pa_stream* s, size_t bytes, void*) {
    long long n = (long long)(bytes / kFrameBytes);
    if (n <= 0) return;
    fill(written, n);
    pa_stream_write(s, block.data(), size_t(n) * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    written += n;
}

void on_underflow(pa_stream*, void*) { ++gaps; }

// The key changes: everything queued from the margin on is written anew.
void rewrite(pa_stream* s, long long margin_frames) {
    keyed = !keyed;
    long long from = heard(s) + margin_frames;
    long long back = written - from;
    if (back <= 0) return;
    fill(from, back);
    pa_stream_write(s, block.data(), size_t(back) * kFrameBytes, nullptr,
                    -int64_t(back) * int64_t(kFrameBytes), PA_SEEK_RELATIVE);
    ++rewrites;
    rewritten += back;
}

}  // namespace

int main(int argc, char** argv) {
    double edges = argc > 1 ? std::atof(argv[1]) : 103;
    long long buffer_ms = argc > 2 ? std::atoll(argv[2]) : 200;
    long long margin_frames = (argc > 3 ? std::atoll(argv[3]) : 15) * kRate / 1000;
    if (edges <= 0 || buffer_ms <= 0) {
        std::fprintf(stderr, "usage: rewrite_pulse_stream [EDGES_A_SECOND [BUFFER_MS [MARGIN_MS]]]\n");
        return 2;
    }
    std::signal(SIGTERM, end);
    std::signal(SIGINT, end);
    PulseClient client("rewrite");
    if (!client.connecting()) {
        std::fprintf(stderr, "rewrite_pulse_stream: no server\n");
        return 1;
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / edges));
    Clock::time_point next_edge{};  // none until the stream has had its first request
    Clock::time_point begun = Clock::now();
    while (!ending) {
        int timeout_us = -1;
        if (written > 0 && next_edge == Clock::time_point{}) next_edge = Clock::now() + period;
        if (next_edge != Clock::time_point{}) {
            auto wait = std::chrono::duration_cast<std::chrono::microseconds>(next_edge - Clock::now()).count();
            timeout_us = wait > 0 ? int(wait) : 0;
        }
        pa_mainloop* loop = client.loop();
        if (pa_mainloop_prepare(loop, timeout_us) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0)
            break;
        bool ready = false;
        if (!client.good("rewrite_pulse_stream", ready)) return 1;
        if (ready && !client.stream) {
            pa_sample_spec spec = pc::audio::pulse_stream_spec();
            pa_buffer_attr attr{};
            attr.maxlength = uint32_t(-1);
            attr.tlength = uint32_t(buffer_ms * kRate / 1000 * kFrameBytes);
            attr.prebuf = 0;
            // The server's own request size: half the buffer put the sink at its least latency
            // (some two thousand wake-ups a second of the server's, for nothing).
            attr.minreq = uint32_t(-1);
            attr.fragsize = uint32_t(-1);
            pa_stream* stream = client.stream = pa_stream_new(client.context(), "rewrite", &spec, nullptr);
            if (!stream) return 1;
            pa_stream_set_write_callback(stream, on_write, nullptr);
            pa_stream_set_underflow_callback(stream, on_underflow, nullptr);
            auto flags = pa_stream_flags_t(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
            if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
                std::fprintf(stderr, "rewrite_pulse_stream: no stream\n");
                return 1;
            }
            begun = Clock::now();
        }
        if (next_edge != Clock::time_point{} && Clock::now() >= next_edge) {
            next_edge += period;
            rewrite(client.stream, margin_frames);
        }
    }
    double s = std::chrono::duration<double>(Clock::now() - begun).count();
    std::printf("%ld gaps reported by the sound server, %ld rewrites of %.1f ms on average, in %.0f s\n", gaps,
                rewrites, rewrites ? double(rewritten) * 1000.0 / kRate / double(rewrites) : 0.0, s);
    return 0;
}
