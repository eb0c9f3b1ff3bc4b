// The least a PipeWire client with the trainer's stream costs: bare_pipewire_stream plays a 700 Hz
// tone in a stream of the trainer's format and block (48 kHz stereo float, a quantum of one
// block asked for), rendered in the stream's process callback on PipeWire's real-time data
// thread, so that the process wakes once a cycle and does nothing else. Until ended (SIGTERM,
// SIGINT). tools/sound_cost.sh measures it in the trainer's place:
//   CLIENT=build/bare_pipewire_stream tools/sound_cost.sh pipewire 200 30 3
#include <csignal>
#include <cstdio>

#include "bench/bare_tone.h"
#include "pc/audio/pipewire_stream.h"

namespace {

pw_main_loop* loop = nullptr;
pw_stream* stream = nullptr;
BareTone tone;

void end(int) {
    if (loop) pw_main_loop_quit(loop);
}

void process(void*) {
    pc::audio::pipewire_fill_buffer(stream, [](float* stereo, int frames) { tone.fill(stereo, frames); });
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
