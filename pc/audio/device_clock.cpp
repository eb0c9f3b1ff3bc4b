#include "pc/audio/device_clock.h"

#include <algorithm>
#include <cmath>

namespace pc::audio {

namespace {
constexpr double kStallFrames = 0.050 * kSampleRate;     // beyond any callback jitter
constexpr uint64_t kStallWaitNs = 1000000000;            // longest wait for the key to be up
constexpr double kErrorGain = 1.0 / 512;                 // smoothing over a few seconds of callbacks
constexpr double kDeadBandFrames = 0.001 * kSampleRate;  // error left alone
constexpr double kMaxSlewFrames = 1.0;                   // offset change per callback
constexpr uint64_t kRateIntervalNs = 4000000000;         // rate re-estimated this often
constexpr uint64_t kMinBaselineNs = 8000000000;          // over at least this long
constexpr double kMaxRateDeviation = 0.01;
}  // namespace

void DeviceClock::resync(uint64_t t_ns, int64_t frame) {
    base_frame_ = double(frame);
    base_t_ = t_ns;
    smoothed_error_ = 0;
    ref_t_ = t_ns;
    ref_frame_ = frame;
    next_rate_update_ = t_ns + kMinBaselineNs;
    stall_since_ = 0;
    ++resyncs_;
}

FrameMap DeviceClock::update(uint64_t t_ns, int64_t first_frame, bool quiet) {
    if (!started_) {
        started_ = true;
        resync(t_ns, first_frame);
        resyncs_ = 0;
    }
    double predicted = base_frame_ + double(int64_t(t_ns - base_t_)) * rate_;
    double error = double(first_frame) - predicted;
    if (std::fabs(error) > kStallFrames) {
        if (stall_since_ == 0) stall_since_ = t_ns;
        if (quiet || t_ns - stall_since_ > kStallWaitNs) resync(t_ns, first_frame);
    } else {
        stall_since_ = 0;
        smoothed_error_ += (error - smoothed_error_) * kErrorGain;
        double excess = 0;
        if (smoothed_error_ > kDeadBandFrames) excess = smoothed_error_ - kDeadBandFrames;
        if (smoothed_error_ < -kDeadBandFrames) excess = smoothed_error_ + kDeadBandFrames;
        double slew = std::clamp(excess, -kMaxSlewFrames, kMaxSlewFrames);
        base_frame_ += slew;
        smoothed_error_ -= slew;
        if (t_ns >= next_rate_update_) {
            double measured = double(first_frame - ref_frame_) / double(t_ns - ref_t_);
            measured = std::clamp(measured, kNominalRate * (1 - kMaxRateDeviation), kNominalRate * (1 + kMaxRateDeviation));
            // Re-anchor at the present, so that the new rate moves nothing now.
            base_frame_ += double(int64_t(t_ns - base_t_)) * rate_;
            base_t_ = t_ns;
            rate_ = measured;
            next_rate_update_ = t_ns + kRateIntervalNs;
        }
    }
    FrameMap map;
    map.frames_per_ns = rate_;
    map.base_t_ns = base_t_;
    map.base_frame = base_frame_ + double(kOutputLatencyNs) * rate_;
    return map;
}

}  // namespace pc::audio
