/*
 * Turns a 64-bit seed into a stream of integers that the uniform, bounded, Gaussian and
 * exponential draws then shape. They all advance the same state in s_, so adding, dropping or
 * reordering one draw shifts the values after it. split() stands apart: it reads seed_ alone, so
 * it gives the same child however much has been drawn.
 */
#include "pc/band/band_random.h"

#include <chrono>
#include <cmath>
#include <random>

namespace pc::band {

namespace {
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

BandRandom::BandRandom(uint64_t seed) : seed_(seed) {
    uint64_t x = seed;
    for (uint64_t& s : s_) s = splitmix64(x);
}

BandRandom BandRandom::split(uint64_t which) const {
    uint64_t x = seed_ ^ (which * 0xD1B54A32D192ED03ull);
    return BandRandom(splitmix64(x));
}

uint64_t BandRandom::next() {
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double BandRandom::uniform() { return double(next() >> 11) * 0x1.0p-53; }

double BandRandom::uniform(double low, double high) { return low + (high - low) * uniform(); }

int BandRandom::below(int n) { return int(uniform() * n); }

double BandRandom::gaussian() {
    // Each accepted point in the unit circle yields two values; the second waits here, so every
    // other call draws nothing.
    if (has_spare_) {
        has_spare_ = false;
        return spare_;
    }
    double u, v, s;
    do {
        u = 2 * uniform() - 1;
        v = 2 * uniform() - 1;
        s = u * u + v * v;
    } while (s >= 1 || s == 0);
    double f = std::sqrt(-2 * std::log(s) / s);
    spare_ = v * f;
    has_spare_ = true;
    return u * f;
}

// uniform() can be 0 but never 1, so the logarithm's argument stays above 0.
double BandRandom::exponential(double mean) { return -mean * std::log(1 - uniform()); }

uint64_t fresh_seed() {
    std::random_device device;
    uint64_t seed = (uint64_t(device()) << 32) ^ device();
    return seed ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace pc::band
