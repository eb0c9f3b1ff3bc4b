#include "pc/audio/keying_edges.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace pc::audio {

std::vector<KeyingEdge> find_keying_edges(const std::vector<float>& x, double amplitude, int min_gap_frames) {
    std::vector<KeyingEdge> edges;
    const double thr = amplitude / 2;
    bool silent = true;
    long last_loud = -1;
    for (size_t n = 0; n < x.size(); ++n) {
        double a = std::fabs(x[n]);
        if (a >= thr) {
            if (silent) {
                double prev = n > 0 ? std::fabs(x[n - 1]) : 0.0;
                double frac = a > prev ? (thr - prev) / (a - prev) : 0.0;
                edges.push_back({double(n) - 1 + frac, true});
                silent = false;
            }
            last_loud = long(n);
        } else if (!silent && long(n) - last_loud > min_gap_frames) {
            double hi = std::fabs(x[size_t(last_loud)]);
            double lo = std::fabs(x[size_t(last_loud) + 1]);
            double frac = hi > lo ? (hi - thr) / (hi - lo) : 0.0;
            edges.push_back({double(last_loud) + frac, false});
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
