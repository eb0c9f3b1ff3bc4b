// The band's random numbers: xoshiro256** seeded through splitmix64, with Gaussian (Marsaglia's
// polar method) and exponential draws. Every part of the band draws from a stream of its own,
// split off the band's seed, so the same seed gives the same band sample for sample.
#pragma once
#include <cstdint>

namespace pc::band {

class BandRandom {
public:
    explicit BandRandom(uint64_t seed);
    // A new generator whose stream depends on this one's seed and on `which` alone.
    BandRandom split(uint64_t which) const;

    uint64_t next();
    double uniform();                      // [0, 1)
    double uniform(double low, double high);
    int below(int n);                      // 0 to n - 1
    double gaussian();                     // mean 0, variance 1
    double exponential(double mean);

private:
    uint64_t seed_;
    uint64_t s_[4];
    bool has_spare_ = false;
    double spare_ = 0;
};

// A seed for a band without one: different at every start.
uint64_t fresh_seed();

}  // namespace pc::band
