// The rendered stream: 48 kHz stereo, and how emulated time maps to its frames.
#pragma once
#include <cmath>
#include <cstdint>

namespace pc::audio {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;
// A WAV file, rendered by the emulated clock itself, puts every sound event this long after its
// stamp (a device's stream is mapped by its renders instead: pc/audio/render_pacer.h).
constexpr uint64_t kOutputLatencyNs = 20333000;
constexpr double kLatencyFrames = double(kOutputLatencyNs) * kSampleRate / 1e9;

// Emulated time to a frame of the rendered stream: frame = base_frame + (t - base_t) * rate.
struct FrameMap {
    double base_frame = kLatencyFrames;
    uint64_t base_t_ns = 0;
    double frames_per_ns = kSampleRate / 1e9;

    double frame_at(uint64_t t_ns) const {
        return base_frame + (double(int64_t(t_ns - base_t_ns))) * frames_per_ns;
    }
    // The emulated time that maps to frame (the first nanosecond at or after it).
    uint64_t time_at(double frame) const {
        double d = std::ceil((frame - base_frame) / frames_per_ns);
        return uint64_t(int64_t(base_t_ns) + int64_t(d));
    }
};

}  // namespace pc::audio
