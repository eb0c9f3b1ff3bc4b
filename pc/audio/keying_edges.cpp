#include "pc/audio/keying_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "pc/audio/band_limited_step.h"

namespace pc::audio {

namespace {
constexpr int kW = BandLimitedStep::kHalfWidth;
constexpr int kTaps = BandLimitedStep::kTaps;
constexpr int kPhases = BandLimitedStep::kPhases;

// The renderer's band-limited unit step at fractional frame p, as heard at frame n: one row of
// running sums of its deltas per phase.
class StepShape {
public:
    StepShape() : sums_(size_t(kPhases) * kTaps) {
        for (int ph = 0; ph < kPhases; ++ph) {
            const double* d = BandLimitedStep::get().deltas(ph);
            double s = 0;
            for (int i = 0; i < kTaps; ++i) sums_[size_t(ph) * kTaps + size_t(i)] = s += d[i];
        }
    }
    double at(double p, long n) const {
        long k = long(std::floor(p));
        int phase = int(std::lround((p - double(k)) * kPhases));
        if (phase == kPhases) {
            phase = 0;
            ++k;
        }
        long i = n - (k - kW);
        if (i < 0) return 0;
        if (i >= kTaps) return 1;
        return sums_[size_t(phase) * kTaps + size_t(i)];
    }

private:
    std::vector<double> sums_;
};

const StepShape& step_shape() {
    static const StepShape shape;
    return shape;
}

// A tone that ends a frame or so after one of its own transitions merges with it in the
// band-limited stream, and the half-amplitude crossing comes early by up to twice that
// distance. So the end is fitted instead: the tone's transitions lie on a grid found from its
// zero crossings, and the end is the time whose rendering (the grid's steps before it and the
// step to silence) matches the samples best. rough: the half-amplitude crossing.
double fit_tone_end(const std::vector<float>& x, double amplitude, long first_loud, double rough) {
    // The transitions' zero crossings, those near the end left out.
    std::vector<double> z;
    long stop = std::min(long(rough) - 3, long(x.size()) - 1);
    for (long n = first_loud + 1; n <= stop; ++n) {
        double a = x[size_t(n - 1)], b = x[size_t(n)];
        if ((a < 0) != (b < 0) && std::fabs(a - b) > amplitude / 2) z.push_back(double(n - 1) + a / (a - b));
    }
    if (z.size() < 3) return rough;
    if (z.size() > 32) z.erase(z.begin(), z.end() - 32);
    std::vector<double> gaps;
    for (size_t i = 1; i < z.size(); ++i) gaps.push_back(z[i] - z[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
    double half = gaps[gaps.size() / 2];
    if (half < 4) return rough;
    double sj = 0, sz = 0, sjj = 0, sjz = 0, n = double(z.size());
    long last = 0;
    for (double zi : z) {
        long j = std::lround((zi - z[0]) / half);
        sj += double(j);
        sz += zi;
        sjj += double(j) * double(j);
        sjz += double(j) * zi;
        last = j;
    }
    double step = (n * sjz - sj * sz) / (n * sjj - sj * sj);
    if (!(step > 2)) return rough;
    double origin = (sz - step * sj) / n;
    auto grid = [&](long j) { return origin + step * double(j); };
    // The level after the last crossing, and the transitions from two before it.
    long probe = std::lround(z.back() + std::min(half / 2, 3.0));
    double level = x[size_t(probe)] < 0 ? -amplitude : amplitude;
    const long m0 = last - 2;
    auto level_after = [&](long m) { return (last - m) % 2 == 0 ? level : -level; };
    long from = long(std::floor(grid(last))) - 3;
    long to = std::min(long(rough) + kW + 4, long(x.size()) - 1);
    const StepShape& shape = step_shape();
    auto misfit = [&](double end) {
        double e = 0;
        for (long f = from; f <= to; ++f) {
            double v = -level_after(m0);
            long m = m0;
            for (; grid(m) < end; ++m) v += 2 * level_after(m) * shape.at(grid(m), f);
            v -= level_after(m - 1) * shape.at(end, f);
            double d = double(x[size_t(f)]) - v;
            e += d * d;
        }
        return e;
    };
    // Coarse, then fine, over the frames around the crossing.
    double lo = std::max(rough - 2, z.back() + 1), hi = rough + 3;
    double best = rough, best_e = misfit(rough);
    for (double width = 0.1; width >= 0.001; width /= 10) {
        double a = std::max(lo, best - 10 * width), b = std::min(hi, best + 10 * width);
        for (double t = a; t <= b; t += width) {
            double e = misfit(t);
            if (e < best_e) {
                best_e = e;
                best = t;
            }
        }
    }
    return best;
}
}  // namespace

std::vector<KeyingEdge> find_keying_edges(const std::vector<float>& x, double amplitude, int min_gap_frames) {
    std::vector<KeyingEdge> edges;
    const double thr = amplitude / 2;
    bool silent = true;
    long last_loud = -1, first_loud = -1;
    for (size_t n = 0; n < x.size(); ++n) {
        double a = std::fabs(x[n]);
        if (a >= thr) {
            if (silent) {
                double prev = n > 0 ? std::fabs(x[n - 1]) : 0.0;
                double frac = a > prev ? (thr - prev) / (a - prev) : 0.0;
                edges.push_back({double(n) - 1 + frac, true});
                silent = false;
                first_loud = long(n);
            }
            last_loud = long(n);
        } else if (!silent && long(n) - last_loud > min_gap_frames) {
            double hi = std::fabs(x[size_t(last_loud)]);
            double lo = std::fabs(x[size_t(last_loud) + 1]);
            double frac = hi > lo ? (hi - thr) / (hi - lo) : 0.0;
            edges.push_back({fit_tone_end(x, amplitude, first_loud, double(last_loud) + frac), false});
            silent = true;
        }
    }
    if (!silent) edges.push_back({double(x.size()), false});
    return edges;
}

std::vector<float> read_wav_channel(const char* path, int channel, int* sample_rate) {
    std::vector<float> out;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return out;
    uint8_t h[44];
    if (std::fread(h, 1, 44, f) != 44 || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) {
        std::fclose(f);
        return out;
    }
    int channels = h[22] | (h[23] << 8);
    if (sample_rate) *sample_rate = int(h[24] | (h[25] << 8) | (h[26] << 16) | (uint32_t(h[27]) << 24));
    uint32_t data = uint32_t(h[40] | (h[41] << 8) | (h[42] << 16) | (uint32_t(h[43]) << 24));
    size_t frames = data / (2u * unsigned(channels));
    std::vector<int16_t> buf(frames * size_t(channels));
    size_t got = std::fread(buf.data(), 2, buf.size(), f) / size_t(channels);
    std::fclose(f);
    out.resize(got);
    for (size_t i = 0; i < got; ++i) out[i] = float(buf[i * size_t(channels) + size_t(channel)] / 32768.0);
    return out;
}

}  // namespace pc::audio
