#include "pc/audio/device_clock.h"

#include <algorithm>
#include <cmath>

namespace pc::audio {

namespace {
constexpr double kStallFrames = 0.050 * kSampleRate;  // beyond any callback jitter
constexpr uint64_t kStallWaitNs = 1000000000;         // longest wait for the key to be up
constexpr double kErrorFrames = 3.0 * kSampleRate;    // the error smoothed over a few seconds
constexpr double kMaxSlew = 1.0 / 256;                // offset change per frame played
constexpr double kBackInBandFrames = DeviceClock::kBandFrames / 8;  // a correction ends here
constexpr uint64_t kAcquireNs = 1000000000;  // the offset follows the mean error at once
constexpr double kSettleS = 8.0;             // PulseAudio runs unevenly for up to 9 s
constexpr double kMinFitS = 1.5;             // the rate fitted from this much
constexpr uint64_t kLockNs = 12000000000;    // then the mapping is locked
constexpr double kForgetS = 600;             // the fit's memory: a card's rate drifts slowly
constexpr double kMaxRateDeviation = 0.01;
}  // namespace

void DeviceClock::Fit::add(double px, double py) {
    double decay = std::exp(-(px - last_x) / kForgetS);
    w = w * decay + 1;
    x = x * decay + px;
    y = y * decay + py;
    xx = xx * decay + px * px;
    xy = xy * decay + px * py;
    if (first_x < 0) first_x = px;
    last_x = px;
}

void DeviceClock::resync(uint64_t t_ns, int64_t frame) {
    base_frame_ = double(frame);
    base_t_ = t_ns;
    smoothed_error_ = 0;
    callbacks_ = 0;
    resync_t_ = t_ns;
    resync_frame_ = frame;
    correcting_ = false;
    fit_ = Fit{};
    stall_since_ = 0;
    ++resyncs_;
}

// Re-anchors at the present, so that the new rate moves nothing now.
void DeviceClock::set_rate(uint64_t t_ns, double rate) {
    base_frame_ += double(int64_t(t_ns - base_t_)) * rate_;
    base_t_ = t_ns;
    rate_ = std::clamp(rate, kNominalRate * (1 - kMaxRateDeviation), kNominalRate * (1 + kMaxRateDeviation));
}

FrameMap DeviceClock::update(uint64_t t_ns, int64_t first_frame, bool quiet) {
    if (!started_) {
        started_ = true;
        resync(t_ns, first_frame);
        resyncs_ = 0;
        last_frame_ = first_frame;
    }
    double predicted = base_frame_ + double(int64_t(t_ns - base_t_)) * rate_;
    double error = double(first_frame) - predicted;
    if (std::fabs(error) > kStallFrames) {
        if (stall_since_ == 0) stall_since_ = t_ns;
        // Straight after opening (or a re-synchronisation) nothing is known yet to keep.
        bool acquiring = t_ns - resync_t_ < kAcquireNs;
        if (quiet || acquiring || t_ns - stall_since_ > kStallWaitNs) resync(t_ns, first_frame);
    } else {
        stall_since_ = 0;
        // A plain mean over the first callbacks, then an exponential one over a few seconds.
        ++callbacks_;
        double block = double(first_frame - last_frame_);
        double gain = std::max(block / kErrorFrames, 1.0 / double(callbacks_));
        smoothed_error_ += (error - smoothed_error_) * gain;
        uint64_t since = t_ns - resync_t_;
        double x = double(since) * 1e-9;
        if (x >= kSettleS) {
            fit_.add(x, double(first_frame - resync_frame_) - x * kSampleRate);
        }
        double slew = 0;
        // The error from where the mapping aims: the device kAheadFrames behind it.
        double off = smoothed_error_ + (since < kAcquireNs ? 0 : kAheadFrames);
        if (since < kAcquireNs) {
            slew = off;  // nothing sounds yet: the offset is the mean so far
        } else if (since < kLockNs || correcting_) {
            if (fit_.span() >= kMinFitS) set_rate(t_ns, (kSampleRate + fit_.slope()) * 1e-9);
            slew = std::clamp(off, -kMaxSlew * block, kMaxSlew * block);
            if (correcting_ && std::fabs(off) < kBackInBandFrames) correcting_ = false;
        } else if (std::fabs(off) > kBandFrames) {
            correcting_ = true;
            ++corrections_;
        }
        base_frame_ += slew;
        smoothed_error_ -= slew;
    }
    last_frame_ = first_frame;
    FrameMap map;
    map.frames_per_ns = rate_;
    map.base_t_ns = base_t_;
    map.base_frame = base_frame_ + double(latency_ns_) * rate_;
    return map;
}

}  // namespace pc::audio
