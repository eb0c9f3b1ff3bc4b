// Checks the keying in a WAV file of the trainer's speaker tone against the tick arithmetic at
// one speed: a tick of 2386360 / speed counter steps, one more when odd (counter 0 counts in
// twos), a step half a clock of the timer chip. Aligned on the first edge, every edge should
// fall on a whole tick; prints the largest and mean distance from it, the speed the edges keep
// against the arithmetic, the runs that are no Morse element or gap (an edge missing or extra),
// and the text the keying spells.
// Usage: wav_keying FILE.wav SPEED [FROM_SECONDS [TO_SECONDS]]
//        wav_keying FILE.wav --stamps STAMPS [SETTLE_SECONDS]
// With --stamps, the file is a recording of the device and STAMPS the edges' port write stamps
// (emulated ns, 1 down / 0 up, as morse_timing_bench --sdl writes them): each stamp is paired
// with its recorded edge, a straight line (the device's rate and offset) is fitted through the
// pairs after SETTLE_SECONDS (default 0: from the first edge), and per
// five seconds the stamps without an edge and the largest distance from the line are printed in
// samples. WAV_KEYING_PAIRS=FILE writes each stamp's seconds and distance there too. Stamps
// parted by pauses of more than 1.5 s are also paired and fitted run by run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "pc/audio/keying_edges.h"
#include "pc/audio/speaker_source.h"
#include "pc/devices/pit.h"
#include "src/morse/morse_table.h"

namespace {
char decode(uint8_t pattern) {
    for (int c = 1; c < 256; ++c)
        if (morse_pattern(uint8_t(c)) == pattern && pattern != WORD_SPACE_PATTERN) return char(c);
    return '#';
}
}  // namespace

// Pairs each stamp with the recorded edge of its direction nearest to where it is expected:
// walking back from the last edge (the last one stamped), the expected place follows the pairs
// found, so a device off its nominal rate or an offset that moved is still followed. Edges of one
// direction lie at least two elements apart, so a window of 5 ms cannot pick a neighbour's.
struct Pair {
    double x;      // seconds from the first stamp
    double frame;  // the recorded edge, or NAN when none was found
};

std::vector<Pair> pair_edges(const std::vector<pc::audio::KeyingEdge>& found,
                             const std::vector<std::pair<double, bool>>& stamps, int rate) {
    std::vector<Pair> pairs(stamps.size());
    const double window = 0.005 * rate;
    double offset = found.back().frame - rate * (stamps.back().first - stamps[0].first);
    for (size_t i = stamps.size(); i-- > 0;) {
        double x = stamps[i].first - stamps[0].first, want = offset + rate * x;
        auto it = std::lower_bound(found.begin(), found.end(), want - window,
                                   [](const pc::audio::KeyingEdge& e, double f) { return e.frame < f; });
        const pc::audio::KeyingEdge* best = nullptr;
        for (; it != found.end() && it->frame <= want + window; ++it)
            if (it->down == stamps[i].second && (!best || std::fabs(it->frame - want) < std::fabs(best->frame - want)))
                best = &*it;
        pairs[i] = {x, best ? best->frame : NAN};
        if (best) offset += (best->frame - want) * 0.25;
    }
    return pairs;
}

struct Line {
    double slope = 0, icpt = 0;
};

// The least-squares line through the pairs from settle seconds on.
Line fit(const std::vector<Pair>& pairs, double settle) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Pair& p : pairs) {
        if (p.x < settle || std::isnan(p.frame)) continue;
        n += 1;
        sx += p.x;
        sy += p.frame;
        sxx += p.x * p.x;
        sxy += p.x * p.frame;
    }
    Line l;
    if (n < 2) return l;
    l.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    l.icpt = (sy - l.slope * sx) / n;
    return l;
}

int check_stamps(const std::vector<pc::audio::KeyingEdge>& found, int rate, const char* stamps_path, double settle) {
    std::vector<std::pair<double, bool>> stamps;
    std::FILE* f = std::fopen(stamps_path, "r");
    if (!f) return 2;
    unsigned long long t = 0;
    int down = 0;
    while (std::fscanf(f, "%llu %d", &t, &down) == 2) stamps.push_back({double(t) * 1e-9, down != 0});
    std::fclose(f);
    if (stamps.size() < 2 || found.empty()) return 1;
    // Runs parted by pauses of more than 1.5 s (a device that rested between them maps each
    // afresh): each paired and fitted on its own.
    auto runs_of = [](const auto& v, auto at, double gap) {
        std::vector<std::pair<size_t, size_t>> runs{{0, 0}};
        for (size_t i = 1; i < v.size(); ++i)
            if (at(v[i]) - at(v[i - 1]) > gap) {
                runs.back().second = i;
                runs.push_back({i, 0});
            }
        runs.back().second = v.size();
        return runs;
    };
    auto stamp_runs = runs_of(stamps, [](const auto& s) { return s.first; }, 1.5);
    auto found_runs = runs_of(found, [](const auto& e) { return e.frame; }, 1.5 * rate);
    if (stamp_runs.size() > 1) {
        if (found_runs.size() != stamp_runs.size())
            std::printf("%zu runs stamped, %zu recorded\n", stamp_runs.size(), found_runs.size());
        for (size_t r = 0; r < stamp_runs.size() && r < found_runs.size(); ++r) {
            std::vector<std::pair<double, bool>> st(stamps.begin() + long(stamp_runs[r].first), stamps.begin() + long(stamp_runs[r].second));
            std::vector<pc::audio::KeyingEdge> fo(found.begin() + long(found_runs[r].first), found.begin() + long(found_runs[r].second));
            std::vector<Pair> ps = pair_edges(fo, st, rate);
            Line l = fit(ps, 0);
            size_t missing = 0;
            double most = 0, first_missing = NAN, most_at = 0;
            for (const Pair& p : ps) {
                if (std::isnan(p.frame)) {
                    if (!missing++) first_missing = p.x;
                } else if (double d = std::fabs(p.frame - (l.icpt + l.slope * p.x)); d > most) {
                    most = d;
                    most_at = p.x;
                }
            }
            std::printf("run %zu: %zu edges recorded, %zu stamped, %zu without an edge", r + 1, fo.size(), st.size(), missing);
            if (missing) std::printf(" (the first %.3f s into the run)", first_missing);
            std::printf("; max %.2f samples from its line (%.3f s into the run; rate %+.1f ppm)\n", most, most_at,
                        (l.slope / rate - 1) * 1e6);
        }
    }
    std::vector<Pair> pairs = pair_edges(found, stamps, rate);
    Line line = fit(pairs, settle);
    if (const char* dump = std::getenv("WAV_KEYING_PAIRS")) {
        if (std::FILE* d = std::fopen(dump, "w")) {
            for (const Pair& p : pairs) std::fprintf(d, "%.6f %.2f\n", p.x, p.frame - (line.icpt + line.slope * p.x));
            std::fclose(d);
        }
    }
    // Per stretch of five seconds: the stamps, those without an edge, the largest distance from
    // the line fitted after settle.
    std::printf("seconds  stamps  missing  max distance from the line (samples)\n");
    size_t wanted = 0, matched = 0, missing_total = 0;
    double worst = 0, mean = 0;
    const double stretch = 5;
    for (double from = 0; from <= pairs.back().x; from += stretch) {
        size_t n = 0, missing = 0;
        double most = 0;
        for (const Pair& p : pairs) {
            if (p.x < from || p.x >= from + stretch) continue;
            ++n;
            wanted += p.x >= settle;
            if (std::isnan(p.frame)) {
                ++missing;
                continue;
            }
            double d = std::fabs(p.frame - (line.icpt + line.slope * p.x));
            most = std::max(most, d);
            if (p.x >= settle) {
                worst = std::max(worst, d);
                mean += d;
                ++matched;
            }
        }
        missing_total += missing;
        std::printf("%3.0f-%-3.0f  %6zu  %7zu  %8.2f\n", from, from + stretch, n, missing, most);
    }
    if (matched) mean /= double(matched);
    std::printf("%zu edges recorded, %zu stamped, %zu without an edge; device rate %+.1f ppm; after %.1f s %zu of %zu "
                "stamps paired, max %.2f mean %.2f samples from the fitted line\n",
                found.size(), stamps.size(), missing_total, (line.slope / rate - 1) * 1e6, settle, matched, wanted,
                worst, mean);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: wav_keying FILE.wav SPEED [FROM_SECONDS [TO_SECONDS]]\n");
        return 2;
    }
    int rate = 0;
    std::vector<float> x = pc::audio::read_wav_channel(argv[1], 0, &rate);
    if (x.empty() || rate <= 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    if (std::string(argv[2]) == "--stamps" && argc > 3) {
        auto found = pc::audio::find_keying_edges(x, pc::audio::SpeakerSource::kAmplitude, 40);
        return check_stamps(found, rate, argv[3], argc > 4 ? std::atof(argv[4]) : 0.0);
    }
    int speed = std::atoi(argv[2]);
    double from = argc > 3 ? std::atof(argv[3]) : 0, to = argc > 4 ? std::atof(argv[4]) : 1e18;
    std::vector<pc::audio::KeyingEdge> all = pc::audio::find_keying_edges(x, pc::audio::SpeakerSource::kAmplitude, 40);
    std::vector<pc::audio::KeyingEdge> edges;
    for (const auto& e : all) {
        double t = e.frame / rate;
        if (t >= from && t <= to) edges.push_back(e);
    }
    if (edges.size() < 2) {
        std::fprintf(stderr, "fewer than two edges\n");
        return 1;
    }
    int32_t length = 2386360 / speed;
    double tick = double(length + length % 2) / (2.0 * double(pc::kPitInputHz));
    double t0 = edges[0].frame / rate;
    std::vector<long> ticks;
    double worst = 0, sum = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, n = double(edges.size());
    for (const auto& e : edges) {
        double t = e.frame / rate - t0;
        long k = std::lround(t / tick);
        double err = std::fabs(t - double(k) * tick) * 1e6;
        worst = std::max(worst, err);
        sum += err;
        ticks.push_back(k);
        sx += double(k);
        sy += t;
        sxx += double(k) * double(k);
        sxy += double(k) * t;
    }
    double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    // Runs in ticks: a tone of 6 or 18; a silence of 6 (inside a character), 18 to 41 (between
    // characters), 42 or more (between words, or a pause).
    morse_table_build();
    std::string text;
    uint8_t pattern = 1;
    long odd_runs = 0;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        long run = ticks[i + 1] - ticks[i];
        if (edges[i].down) {
            if (run != 6 && run != 18) ++odd_runs;
            pattern = uint8_t(pattern << 1 | (run == 18));
        } else {
            if (run % 6 != 0 && run < 42) ++odd_runs;
            if (run >= 18) {
                text += decode(pattern);
                pattern = 1;
            }
            if (run >= 42) text += ' ';
        }
    }
    text += decode(pattern);
    std::printf("%zu edges over %.1f s: error max %.1f mean %.1f us, speed %+.4f %% of the arithmetic, "
                "%ld runs neither element nor gap\n%s\n",
                edges.size(), edges.back().frame / rate - t0, worst, sum / n, (tick / slope - 1) * 100, odd_runs,
                text.c_str());
    return 0;
}
