// The receiver's filter and the way from it to the stream. What the band adds (noise, crashes,
// other stations) is made at complex baseband around the receiver's centre, 6000 samples a
// second; the receiver's CW filter is a sixth-order Butterworth low-pass there at half its
// bandwidth, so a band of that width around the centre passes. Each filtered sample is
// interpolated to 8 frames of the stream by a Kaiser-windowed polyphase filter; the band then
// mixes them up to the centre and takes the real part. liquid-dsp designs both filters and runs
// the Butterworth one; the interpolator's taps are run here, all eight phases in one loop (its
// own interpolator calls a dot product per frame and took three times as long, doc/band.md).
#pragma once
#include <complex>

#include "pc/audio/audio_format.h"

struct iirfilt_crcf_s;

namespace pc::band {

class Receiver {
public:
    static constexpr int kFramesPerSample = 8;
    static constexpr double kRate = double(audio::kSampleRate) / kFramesPerSample;

    explicit Receiver(double bandwidth_hz);
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // One baseband sample at the filter's input; the next kFramesPerSample frames (complex,
    // still at baseband) into out.
    void push(std::complex<float> in, std::complex<float>* out);

    // For complex white input of unit power, the power of the real signal out of the mixer.
    double noise_power_gain() const { return noise_power_gain_; }
    // The largest magnitude of the filter's impulse response: an impulse of this size in gives a
    // crash whose envelope peaks at 1.
    double impulse_peak() const { return impulse_peak_; }
    // The gain of a carrier offset_hz from the centre.
    double gain_at(double offset_hz) const;

private:
    static constexpr int kTapsPerPhase = 8;
    iirfilt_crcf_s* filter_ = nullptr;
    float taps_[kTapsPerPhase][kFramesPerSample];  // tap j of phase k: prototype tap k + 8 j
    float history_re_[kTapsPerPhase] = {}, history_im_[kTapsPerPhase] = {};  // newest first
    double noise_power_gain_ = 0;
    double impulse_peak_ = 0;
};

}  // namespace pc::band
