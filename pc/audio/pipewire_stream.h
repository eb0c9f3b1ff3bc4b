// The trainer's PipeWire stream as the graph sees it: its properties (a quantum of one block), its
// format (48 kHz stereo float), how a cycle's buffer is filled, and the server's socket. Shared
// by the output and by the bench of a bare stream.
#pragma once
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <cstdlib>
#include <string>

#include "pc/audio/audio_format.h"
#include "pc/audio/device_output.h"

namespace pc::audio {

// The latency the stream asks of the graph: its quantum, one block.
inline constexpr const char* kPipewireNodeLatency = "512/48000";
static_assert(kDeviceBlockFrames == 512 && kSampleRate == 48000);

inline pw_properties* pipewire_stream_properties(const char* node_name) {
    return pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE,
                             "Game", PW_KEY_NODE_NAME, node_name, PW_KEY_NODE_LATENCY, kPipewireNodeLatency,
                             PW_KEY_NODE_RATE, "1/48000", nullptr);
}

// The format offered, built in b.
inline const spa_pod* pipewire_stream_format(spa_pod_builder& b) {
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = kSampleRate;
    info.channels = kChannels;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    return spa_format_audio_raw_build(&b, SPA_PARAM_EnumFormat, &info);
}

// The server's socket, as the core connects to it: PIPEWIRE_REMOTE (a path, or a name in the
// runtime directory), else pipewire-0 in the runtime directory ("" when there is none).
inline std::string pipewire_socket_path() {
    const char* remote = std::getenv("PIPEWIRE_REMOTE");
    std::string name = remote && *remote ? remote : "pipewire-0";
    if (name[0] == '/') return name;
    const char* dir = std::getenv("PIPEWIRE_RUNTIME_DIR");
    if (!dir || !*dir) dir = std::getenv("XDG_RUNTIME_DIR");
    return dir && *dir ? std::string(dir) + "/" + name : std::string();
}

// Process callback: fills the buffer the graph asks for this cycle, render(float* stereo, int
// frames) writing its frames, and hands it back.
template <class Render>
void pipewire_fill_buffer(pw_stream* stream, Render&& render) {
    pw_buffer* b = pw_stream_dequeue_buffer(stream);
    if (!b) return;
    spa_data& d = b->buffer->datas[0];
    constexpr uint32_t stride = sizeof(float) * kChannels;
    uint32_t frames = d.data ? d.maxsize / stride : 0;
    if (b->requested != 0 && b->requested < frames) frames = uint32_t(b->requested);
    if (frames > 0) render(static_cast<float*>(d.data), int(frames));
    d.chunk->flags = 0;
    d.chunk->offset = 0;
    d.chunk->stride = stride;
    d.chunk->size = frames * stride;
    pw_stream_queue_buffer(stream, b);
}

}  // namespace pc::audio
