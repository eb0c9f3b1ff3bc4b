#include "pc/band/receiver.h"

#include <algorithm>
#include <cmath>

#include <complex>
#include <liquid/liquid.h>

namespace pc::band {

namespace {
constexpr unsigned kOrder = 6;
constexpr unsigned kInterpDelay = 4;   // the interpolator's half length, in baseband samples
constexpr float kStopbandDb = 60;
}  // namespace

Receiver::Receiver(double bandwidth_hz) {
    float fc = float(bandwidth_hz / 2 / kRate);
    filter_ = iirfilt_crcf_create_prototype(LIQUID_IIRDES_BUTTER, LIQUID_IIRDES_LOWPASS, LIQUID_IIRDES_SOS, kOrder, fc,
                                            0, 1, kStopbandDb);
    interp_ = firinterp_crcf_create_kaiser(kFramesPerSample, kInterpDelay, kStopbandDb);
    // The interpolator's gain at DC, taken out so that what passes keeps its level.
    std::complex<float> out[kFramesPerSample];
    double sum = 0;
    int n = 0;
    for (unsigned i = 0; i < 4 * kInterpDelay; ++i) {
        firinterp_crcf_execute(interp_, 1.0f, out);
        if (i < 2 * kInterpDelay) continue;
        for (auto& v : out) sum += v.real();
        n += kFramesPerSample;
    }
    firinterp_crcf_set_scale(interp_, float(n / sum));
    firinterp_crcf_reset(interp_);
    // The filter's impulse response: its energy and its peak.
    double energy = 0;
    std::complex<float> y;
    for (int i = 0; i < int(kRate); ++i) {
        iirfilt_crcf_execute(filter_, i == 0 ? 1.0f : 0.0f, &y);
        energy += std::norm(y);
        impulse_peak_ = std::max(impulse_peak_, double(std::abs(y)));
    }
    iirfilt_crcf_reset(filter_);
    // A complex baseband signal of power P becomes a real one of power P / 2.
    noise_power_gain_ = energy / 2;
}

Receiver::~Receiver() {
    iirfilt_crcf_destroy(filter_);
    firinterp_crcf_destroy(interp_);
}

void Receiver::push(std::complex<float> in, std::complex<float>* out) {
    std::complex<float> y;
    iirfilt_crcf_execute(filter_, in, &y);
    firinterp_crcf_execute(interp_, y, out);
}

double Receiver::gain_at(double offset_hz) const {
    std::complex<float> h;
    iirfilt_crcf_freqresponse(filter_, float(offset_hz / kRate), &h);
    return std::abs(h);
}

}  // namespace pc::band
