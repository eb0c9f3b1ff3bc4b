// Static crashes (QRN): about N a second, at random, each a short burst of impulses (one to
// six within 0.5 to 4 ms, each weaker than the one before) that the receiver's filter turns
// into a crash of its own bandwidth. A crash's envelope peaks 3 to 10 dB above the level it is
// given. Two crashes lie at least 20 ms apart (less at the highest rates), and the mean rate
// is N. Made at the receiver's baseband rate.
#pragma once
#include <complex>
#include <cstdint>

#include "pc/band/band_random.h"

namespace pc::band {

class Crashes {
public:
    Crashes(double per_second, double sample_rate, BandRandom random);
    // The next baseband sample of impulses, for a crash peak of 1 out of a filter whose impulse
    // response peaks at 1.
    std::complex<float> next();

private:
    void schedule();

    double per_second_, rate_;
    BandRandom random_;
    double dead_;         // the least time between two crashes, in samples
    int64_t now_ = 0;
    int64_t next_crash_ = 0;
    static constexpr int kMaxImpulses = 6;
    int64_t at_[kMaxImpulses] = {};
    std::complex<float> impulse_[kMaxImpulses];
    int impulses_ = 0;
};

}  // namespace pc::band
