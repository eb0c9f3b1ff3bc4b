// Maps the audio device's frames to the emulated clock. Each callback reports when it ran and
// which frame it renders. After the device opens (or re-synchronises) the offset follows the mean
// error at once for a second; then the offset follows the smoothed error by at most one frame in
// 256 played, and from 8 s on (PulseAudio's streams run unevenly until then) the rate is fitted
// as a line through the callbacks. From 12 s on the mapping is locked: a straight line that runs
// 3 ms ahead of the device and changes only when the smoothed error leaves a band of 6 ms around
// that (the rate re-fitted over minutes, the offset slewed back). A stall (an error beyond any
// jitter) re-synchronises at once, when nothing sounds if it can.
#pragma once
#include <cstdint>

#include "pc/audio/audio_format.h"

namespace pc::audio {

class DeviceClock {
public:
    // The mapping runs this far ahead of the device: a write lands that much later in the
    // stream than the device's position alone asks, so that the device may drift either way by
    // the band before the locked mapping must move. Drifting ahead of the mapping costs the lag
    // budget; drifting behind only adds latency.
    static constexpr double kAheadFrames = 0.003 * kSampleRate;
    // Error of the device's position against where the locked mapping aims, left alone.
    static constexpr double kBandFrames = 0.006 * kSampleRate;

    // latency_ns: from a stamp to its frame, beyond the device's position at the stamp.
    explicit DeviceClock(uint64_t latency_ns = kOutputLatencyNs) : latency_ns_(latency_ns) {}

    // The mapping for the block that starts at frame first_frame, rendered at emulated time t_ns.
    FrameMap update(uint64_t t_ns, int64_t first_frame, bool quiet);

    double rate_ppm() const { return (rate_ / kNominalRate - 1) * 1e6; }
    uint64_t resyncs() const { return resyncs_; }
    uint64_t corrections() const { return corrections_; }  // times the error left the band

private:
    static constexpr double kNominalRate = kSampleRate / 1e9;  // frames per ns

    void resync(uint64_t t_ns, int64_t frame);
    void set_rate(uint64_t t_ns, double rate);

    uint64_t latency_ns_;
    bool started_ = false;
    // Frame rendered at emulated time t: base_frame_ + (t - base_t_) * rate_.
    double base_frame_ = 0;
    uint64_t base_t_ = 0;
    double rate_ = kNominalRate;
    double smoothed_error_ = 0;
    uint64_t callbacks_ = 0;  // since the last re-synchronisation
    int64_t last_frame_ = 0;  // the previous callback's first frame
    uint64_t resync_t_ = 0;
    int64_t resync_frame_ = 0;
    bool correcting_ = false;  // locked, and the error left the band: re-fit and slew back
    // The device's line: a least-squares fit through every callback since the device settled,
    // older ones weighed down over minutes. x in seconds since the re-synchronisation, y the
    // frame less the nominal rate's.
    struct Fit {
        double w = 0, x = 0, y = 0, xx = 0, xy = 0, first_x = -1, last_x = 0;
        void add(double px, double py);
        double span() const { return first_x < 0 ? 0 : last_x - first_x; }  // seconds
        double slope() const { return (w * xy - x * y) / (w * xx - x * x); }  // frames per second
    } fit_;
    uint64_t stall_since_ = 0;  // a stall waits for the key to be up
    uint64_t resyncs_ = 0;
    uint64_t corrections_ = 0;
};

}  // namespace pc::audio
