// Maps the audio device's frames to the emulated clock. Each callback reports when it ran and
// which frame it renders; the rate is estimated slowly over seconds, the offset follows the
// smoothed error by at most one frame per callback, and a stall (an error beyond any jitter)
// re-synchronises at once, when nothing sounds if it can.
#pragma once
#include <cstdint>
#include <deque>

#include "pc/audio/audio_format.h"

namespace pc::audio {

class DeviceClock {
public:
    // The mapping for the block that starts at frame first_frame, rendered at emulated time t_ns.
    FrameMap update(uint64_t t_ns, int64_t first_frame, bool quiet);

    double rate_ppm() const { return (rate_ / kNominalRate - 1) * 1e6; }
    uint64_t resyncs() const { return resyncs_; }

private:
    static constexpr double kNominalRate = kSampleRate / 1e9;  // frames per ns
    void resync(uint64_t t_ns, int64_t frame);

    bool started_ = false;
    // Frame rendered at emulated time t: base_frame_ + (t - base_t_) * rate_.
    double base_frame_ = 0;
    uint64_t base_t_ = 0;
    double rate_ = kNominalRate;
    double smoothed_error_ = 0;
    uint64_t callbacks_ = 0;  // since the last re-synchronisation
    uint64_t resync_t_ = 0;
    // The rate: a straight line through the mean (time, frame) of each half second of
    // callbacks over the last minute, once the device has settled after a re-synchronisation.
    struct Point {
        double t_s;
        double frame;
    };
    std::deque<Point> history_;
    uint64_t bin_start_ = 0;
    double bin_t_ = 0, bin_frame_ = 0;
    int bin_count_ = 0;
    void add_to_history(uint64_t t_ns, int64_t frame);
    uint64_t stall_since_ = 0;  // a stall waits for the key to be up
    uint64_t resyncs_ = 0;
};

}  // namespace pc::audio
