// The trainer's PipeWire stream as the graph sees it: its properties (a quantum of one block) and
// its format (48 kHz stereo float). Shared by the output and by the bench of a bare stream.
#pragma once
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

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

}  // namespace pc::audio
