#include "pc/audio/band_limited_step.h"

#include <cmath>

namespace pc::audio {

namespace {
constexpr double kCutoff = 0.42;  // of the sample rate: 20.2 kHz at 48 kHz
constexpr double kBeta = 9.0;     // Kaiser window, about 90 dB stop band

double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < 1e-17 * sum) break;
    }
    return sum;
}

double impulse(double x) {  // windowed sinc at x frames from the step
    const double w = BandLimitedStep::kHalfWidth;
    if (std::fabs(x) >= w) return 0;
    double r = x / w;
    double window = bessel_i0(kBeta * std::sqrt(1 - r * r)) / bessel_i0(kBeta);
    double a = M_PI * 2 * kCutoff * x;
    double sinc = x == 0 ? 1 : std::sin(a) / a;
    return 2 * kCutoff * sinc * window;
}
}  // namespace

BandLimitedStep::BandLimitedStep() : table_(size_t(kPhases) * kTaps) {
    // The step response s(x), integrated finely over [-w, w] and scaled to end at exactly 1.
    constexpr int kSub = 4;  // integration steps per table step
    const int steps = 2 * kHalfWidth * kPhases;
    std::vector<double> s(size_t(steps) + 1);
    double acc = 0;
    const double dx = 1.0 / kPhases;
    s[0] = 0;
    for (int i = 0; i < steps; ++i) {
        double x0 = -kHalfWidth + i * dx;
        for (int k = 0; k < kSub; ++k) acc += impulse(x0 + (k + 0.5) * dx / kSub) * dx / kSub;
        s[size_t(i) + 1] = acc;
    }
    for (double& v : s) v /= acc;
    auto step_at = [&](double x) {  // s(x) for x on the table grid
        if (x <= -kHalfWidth) return 0.0;
        if (x >= kHalfWidth) return 1.0;
        long idx = std::lround((x + kHalfWidth) * kPhases);
        return s[size_t(idx)];
    };
    // Frame n = floor(p) - w + i carries s(n - p) - s(n - 1 - p); with p = floor(p) + f that is
    // s(i - w - f) - s(i - w - 1 - f).
    for (int ph = 0; ph < kPhases; ++ph) {
        double f = double(ph) / kPhases;
        double* row = &table_[size_t(ph) * kTaps];
        double sum = 0;
        for (int i = 0; i < kTaps; ++i) {
            row[i] = step_at(i - kHalfWidth - f) - step_at(i - kHalfWidth - 1 - f);
            sum += row[i];
        }
        row[kTaps - 1] += 1.0 - sum;  // exact unit height, whatever the rounding
    }
}

const BandLimitedStep& BandLimitedStep::get() {
    static const BandLimitedStep instance;
    return instance;
}

}  // namespace pc::audio
