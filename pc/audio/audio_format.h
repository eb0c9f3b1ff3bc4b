// The rendered stream: 48 kHz stereo, and the fixed latency from a port write to its sound.
#pragma once
#include <cstdint>

namespace pc::audio {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;
// Every sound event is rendered into the stream this long after its emulated time stamp: a
// device's render, paced with the machine, holds every write stamped up to its own time, so
// the latency covers one callback's block and the callbacks' jitter around the device's line
// (kLatencyMarginNs). For the SDL output's blocks of 512 frames (10.7 ms) that is
// kOutputLatencyNs, 20.3 ms.
constexpr uint64_t kLatencyMarginNs = 9667000;
constexpr uint64_t latency_for_block(int frames) { return uint64_t(frames) * 1000000000u / kSampleRate + kLatencyMarginNs; }
constexpr uint64_t kOutputLatencyNs = latency_for_block(512);
constexpr double kLatencyFrames = double(kOutputLatencyNs) * kSampleRate / 1e9;

// Emulated time to a frame of the rendered stream: frame = base_frame + (t - base_t) * rate.
struct FrameMap {
    double base_frame = kLatencyFrames;
    uint64_t base_t_ns = 0;
    double frames_per_ns = kSampleRate / 1e9;

    double frame_at(uint64_t t_ns) const {
        return base_frame + (double(int64_t(t_ns - base_t_ns))) * frames_per_ns;
    }
};

}  // namespace pc::audio
