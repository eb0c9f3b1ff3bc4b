#include "pc/band/receiver.h"

#include <algorithm>
#include <cmath>

#include <complex>
#include <liquid/liquid.h>

namespace pc::band {

namespace {
constexpr unsigned kOrder = 6;
constexpr float kStopbandDb = 60;
}  // namespace

Receiver::Receiver(double bandwidth_hz) {
    float fc = float(bandwidth_hz / 2 / kRate);
    filter_ = iirfilt_crcf_create_prototype(LIQUID_IIRDES_BUTTER, LIQUID_IIRDES_LOWPASS, LIQUID_IIRDES_SOS, kOrder, fc,
                                            0, 1, kStopbandDb);
    // The interpolator: a Kaiser-windowed low-pass at the baseband's Nyquist frequency, as
    // liquid-dsp's own interpolator designs it, each phase scaled to unit gain at DC so that
    // what passes keeps its level.
    constexpr int kLength = kFramesPerSample * kTapsPerPhase;
    float h[kLength];
    liquid_firdes_kaiser(kLength, 0.5f / kFramesPerSample, kStopbandDb, 0, h);
    double sum = 0;
    for (float v : h) sum += v;
    for (int k = 0; k < kFramesPerSample; ++k)
        for (int j = 0; j < kTapsPerPhase; ++j) taps_[j][k] = float(h[k + kFramesPerSample * j] * kFramesPerSample / sum);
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

Receiver::~Receiver() { iirfilt_crcf_destroy(filter_); }

void Receiver::push(std::complex<float> in, std::complex<float>* out) {
    std::complex<float> y;
    iirfilt_crcf_execute(filter_, in, &y);
    for (int j = kTapsPerPhase - 1; j > 0; --j) {
        history_re_[j] = history_re_[j - 1];
        history_im_[j] = history_im_[j - 1];
    }
    history_re_[0] = y.real();
    history_im_[0] = y.imag();
    // The eight phases side by side, one tap at a time.
    float re[kFramesPerSample] = {}, im[kFramesPerSample] = {};
    for (int j = 0; j < kTapsPerPhase; ++j)
        for (int k = 0; k < kFramesPerSample; ++k) {
            re[k] += taps_[j][k] * history_re_[j];
            im[k] += taps_[j][k] * history_im_[j];
        }
    for (int k = 0; k < kFramesPerSample; ++k) out[k] = {re[k], im[k]};
}

double Receiver::gain_at(double offset_hz) const {
    std::complex<float> h;
    iirfilt_crcf_freqresponse(filter_, float(offset_hz / kRate), &h);
    return std::abs(h);
}

}  // namespace pc::band
