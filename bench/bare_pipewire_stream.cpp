// The least a PipeWire client with the trainer's stream costs: bare_pipewire_stream plays a 700 Hz
// tone in a stream of the trainer's format and block (48 kHz stereo float, a quantum of one
// block asked for), rendered in the stream's process callback on PipeWire's real-time data
// thread, so that the process wakes once a cycle and does nothing else. Until ended (SIGTERM,
// SIGINT). tools/sound_cost.sh measures it in the trainer's place:
//   CLIENT=build/bare_pipewire_stream tools/sound_cost.sh pipewire 200 30 3
#include <csignal>
#include <cmath>
#include <cstdio>

#include "pc/audio/audio_format.h"
#include "pc/audio/pipewire_stream.h"

namespace {

using pc::audio::kChannels;
using pc::audio::kSampleRate;

pw_main_loop* loop = nullptr;
pw_stream* stream = nullptr;
double phase = 0;

void end(int) {
    if (loop) pw_main_loop_quit(loop);
}

void process(void*) {
    pw_buffer* b = pw_stream_dequeue_buffer(stream);
    if (!b) return;
    spa_data& d = b->buffer->datas[0];
    constexpr uint32_t stride = sizeof(float) * kChannels;
    auto* out = static_cast<float*>(d.data);
    uint32_t frames = out ? d.maxsize / stride : 0;
    if (b->requested != 0 && b->requested < frames) frames = uint32_t(b->requested);
    const double step = 2 * M_PI * 700 / kSampleRate;
    for (uint32_t i = 0; i < frames; ++i) {
        float v = float(0.2 * std::sin(phase));
        phase = std::fmod(phase + step, 2 * M_PI);
        for (int c = 0; c < kChannels; ++c) out[i * kChannels + c] = v;
    }
    d.chunk->offset = 0;
    d.chunk->stride = stride;
    d.chunk->size = frames * stride;
    pw_stream_queue_buffer(stream, b);
}

}  // namespace

int main(int argc, char** argv) {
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
    pw_main_loop_run(loop);
    pw_stream_destroy(stream);
    pw_main_loop_destroy(loop);
    pw_deinit();
    return 0;
}
