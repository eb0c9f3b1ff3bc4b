// Rayleigh fading of the trainer's signal, after the model of the contest simulator Morse Runner
// (VE3NEA, Qsb.pas): a complex Gaussian process smoothed to the fading bandwidth, whose
// magnitude is the signal's gain. Here the smoothing is a second-order Butterworth low-pass
// (liquid-dsp) with its cut-off at the bandwidth B, run at 32 B and interpolated linearly to
// the stream; the process has unit mean power, so the fading leaves the tone's mean power as it
// was. Its Doppler spectrum falls to half power at B; its RMS width is 0.9 B.
#pragma once
#include <complex>
#include <cstdint>

#include "pc/band/band_random.h"

struct iirfilt_crcf_s;

namespace pc::band {

class Fading {
public:
    Fading(double bandwidth_hz, BandRandom random);
    ~Fading();
    Fading(const Fading&) = delete;
    Fading& operator=(const Fading&) = delete;

    // The gain at the next frame.
    float next() {
        if (left_ == 0) advance();
        --left_;
        gain_ += slope_;
        return gain_;
    }
    double bandwidth_hz() const { return bandwidth_; }

private:
    void advance();
    std::complex<float> sample();

    double bandwidth_;
    BandRandom random_;
    iirfilt_crcf_s* filter_ = nullptr;
    float scale_ = 1;   // to unit mean power
    int frames_per_sample_;
    int left_ = 0;
    float gain_ = 0, slope_ = 0;
    float target_ = 0;
};

}  // namespace pc::band
