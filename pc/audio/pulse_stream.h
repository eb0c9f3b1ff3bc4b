// The trainer's PulseAudio stream as the server sees it: 48 kHz stereo float, 32 ms in all (its
// buffer and the sink's, the server dividing them), refilled in half blocks, no prebuffer.
// Shared by the output and by the bench of a bare stream.
#pragma once
#include <pulse/pulseaudio.h>

#include "pc/audio/audio_format.h"
#include "pc/audio/device_output.h"

namespace pc::audio {

inline constexpr uint32_t kPulseFrameBytes = sizeof(float) * kChannels;
inline constexpr uint32_t kPulseBlockBytes = kDeviceBlockFrames * kPulseFrameBytes;
inline constexpr pa_stream_flags_t kPulseStreamFlags = PA_STREAM_ADJUST_LATENCY;

inline pa_sample_spec pulse_stream_spec() {
    return pa_sample_spec{PA_SAMPLE_FLOAT32LE, uint32_t(kSampleRate), uint8_t(kChannels)};
}

inline pa_buffer_attr pulse_stream_attributes() {
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    // Measured on a null sink at 200 (server CPU, wake-ups a second; from a write to the
    // speaker, median / max): 3 blocks in all, requests of half a block: 3.1 %, 375;
    // 25 / 34 ms. 2 blocks, requests of a block: 11 %, 2350; 27 / 34 ms.
    attr.tlength = 3 * kPulseBlockBytes;
    attr.prebuf = 0;  // plays at once, and on through an underrun
    attr.minreq = kPulseBlockBytes / 2;
    attr.fragsize = uint32_t(-1);
    return attr;
}

}  // namespace pc::audio
