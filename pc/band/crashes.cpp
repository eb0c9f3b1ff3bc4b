#include "pc/band/crashes.h"

#include <algorithm>
#include <cmath>

namespace pc::band {

Crashes::Crashes(double per_second, double sample_rate, BandRandom random)
    : per_second_(per_second), rate_(sample_rate), random_(random) {
    dead_ = std::min(0.020, 0.5 / per_second_) * rate_;
    next_crash_ = int64_t(random_.exponential(rate_ / per_second_));
}

void Crashes::schedule() {
    // The impulses of this crash, the first the strongest.
    double peak = std::pow(10.0, random_.uniform(3, 10) / 20);
    double length = random_.uniform(0.0005, 0.004) * rate_;
    impulses_ = 1 + random_.below(kMaxImpulses);
    for (int i = 0; i < impulses_; ++i) {
        double t = i == 0 ? 0 : random_.uniform(0, length);
        at_[i] = now_ + int64_t(t);
        impulse_[i] = std::polar(float(peak * std::exp(-2 * t / length)), float(random_.uniform(0, 2 * M_PI)));
    }
    // The next one: the dead time and an exponential wait, together 1 / N on the mean.
    next_crash_ = now_ + int64_t(std::lround(dead_ + random_.exponential(rate_ / per_second_ - dead_)));
}

std::complex<float> Crashes::next() {
    if (now_ == next_crash_) schedule();
    std::complex<float> x = 0;
    for (int i = 0; i < impulses_; ++i)
        if (at_[i] == now_) x += impulse_[i];
    ++now_;
    return x;
}

}  // namespace pc::band
