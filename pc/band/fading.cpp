#include "pc/band/fading.h"

#include <algorithm>
#include <cmath>

// liquid-dsp takes the C++ complex type when <complex> comes first.
#include <complex>
#include <liquid/liquid.h>

#include "pc/audio/audio_format.h"

namespace pc::band {

namespace {
constexpr double kSamplesPerHz = 32;  // the process's rate over its bandwidth
}

Fading::Fading(double bandwidth_hz, BandRandom random) : bandwidth_(bandwidth_hz), random_(random) {
    frames_per_sample_ = std::max(1, int(std::lround(audio::kSampleRate / (kSamplesPerHz * bandwidth_hz))));
    double rate = double(audio::kSampleRate) / frames_per_sample_;
    float fc = float(bandwidth_hz / rate);
    filter_ = iirfilt_crcf_create_prototype(LIQUID_IIRDES_BUTTER, LIQUID_IIRDES_LOWPASS, LIQUID_IIRDES_SOS, 2, fc,
                                            0, 1, 60);
    // The filter's power gain for white input of unit power, from its impulse response.
    double energy = 0;
    std::complex<float> y;
    for (int i = 0; i < 100 * int(kSamplesPerHz); ++i) {
        iirfilt_crcf_execute(filter_, i == 0 ? 1.0f : 0.0f, &y);
        energy += std::norm(y);
    }
    scale_ = float(1 / std::sqrt(energy));
    iirfilt_crcf_reset(filter_);
    // Begin in the process's steady state, not from rest.
    for (int i = 0; i < 20 * int(kSamplesPerHz); ++i) sample();
    target_ = std::abs(sample());
    gain_ = target_;
}

Fading::~Fading() { iirfilt_crcf_destroy(filter_); }

std::complex<float> Fading::sample() {
    // Complex white Gaussian noise of unit power.
    std::complex<float> x(float(random_.gaussian() * M_SQRT1_2), float(random_.gaussian() * M_SQRT1_2));
    std::complex<float> y;
    iirfilt_crcf_execute(filter_, x, &y);
    return y * scale_;
}

void Fading::advance() {
    gain_ = target_;
    target_ = std::abs(sample());
    slope_ = (target_ - gain_) / float(frames_per_sample_);
    left_ = frames_per_sample_;
}

}  // namespace pc::band
