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
constexpr uint64_t kSettleNs = 3000000000;               // a device settles after a re-synchronisation
constexpr uint64_t kBinNs = 500000000;                   // callbacks averaged per point of the rate line
constexpr size_t kHistoryPoints = 120;                   // the rate line spans a minute
constexpr size_t kMinPoints = 16;                        // and at least eight seconds
constexpr double kMaxRateDeviation = 0.01;
}  // namespace

void DeviceClock::resync(uint64_t t_ns, int64_t frame) {
    base_frame_ = double(frame);
    base_t_ = t_ns;
    smoothed_error_ = 0;
    callbacks_ = 0;
    resync_t_ = t_ns;
    history_.clear();
    bin_count_ = 0;
    stall_since_ = 0;
    ++resyncs_;
}

void DeviceClock::add_to_history(uint64_t t_ns, int64_t frame) {
    if (t_ns - resync_t_ < kSettleNs) return;
    if (bin_count_ == 0) bin_start_ = t_ns;
    bin_t_ += double(t_ns - resync_t_) * 1e-9;
    bin_frame_ += double(frame);
    ++bin_count_;
    if (t_ns - bin_start_ < kBinNs) return;
    history_.push_back({bin_t_ / bin_count_, bin_frame_ / bin_count_});
    bin_t_ = bin_frame_ = 0;
    bin_count_ = 0;
    if (history_.size() > kHistoryPoints) history_.pop_front();
    if (history_.size() < kMinPoints) return;
    double n = double(history_.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
    const Point& p0 = history_.front();
    for (const Point& p : history_) {
        double x = p.t_s - p0.t_s, y = p.frame - p0.frame;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    double measured = (n * sxy - sx * sy) / (n * sxx - sx * sx) * 1e-9;  // frames per ns
    measured = std::clamp(measured, kNominalRate * (1 - kMaxRateDeviation), kNominalRate * (1 + kMaxRateDeviation));
    // Re-anchor at the present, so that the new rate moves nothing now.
    base_frame_ += double(int64_t(t_ns - base_t_)) * rate_;
    base_t_ = t_ns;
    rate_ = measured;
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
        // A plain mean over the first callbacks, then an exponential one over a few seconds.
        ++callbacks_;
        double gain = std::max(kErrorGain, 1.0 / double(callbacks_));
        smoothed_error_ += (error - smoothed_error_) * gain;
        double excess = 0;
        if (smoothed_error_ > kDeadBandFrames) excess = smoothed_error_ - kDeadBandFrames;
        if (smoothed_error_ < -kDeadBandFrames) excess = smoothed_error_ + kDeadBandFrames;
        double slew = std::clamp(excess, -kMaxSlewFrames, kMaxSlewFrames);
        base_frame_ += slew;
        smoothed_error_ -= slew;
        add_to_history(t_ns, first_frame);
    }
    FrameMap map;
    map.frames_per_ns = rate_;
    map.base_t_ns = base_t_;
    map.base_frame = base_frame_ + double(kOutputLatencyNs) * rate_;
    return map;
}

}  // namespace pc::audio
