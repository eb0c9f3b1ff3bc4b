// The band as heard in WAV files of whole timed tests on the test machine: the noise at its
// ratio, the keying untouched, the fading's distribution and bandwidth, the crashes' rate, the
// other stations and the trainer's own test read back by multimon-ng, and the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include "pc/audio/audio_format.h"
#include "pc/audio/keying_edges.h"
#include "tests/band/band_run.h"
#include "tests/support/tmux_session.h"
#include "tools/callsigns/callsign_list.h"

using namespace band_run;

namespace {

constexpr double kRate = 48000;

double mean_square(const std::vector<float>& x, const std::vector<Span>& spans) {
    double sum = 0;
    int64_t n = 0;
    for (const Span& s : spans)
        for (int64_t i = s.from; i < s.to; ++i) {
            sum += double(x[size_t(i)]) * x[size_t(i)];
            ++n;
        }
    return sum / double(n);
}

int64_t frames_in(const std::vector<Span>& spans) {
    int64_t n = 0;
    for (const Span& s : spans) n += s.to - s.from;
    return n;
}

}  // namespace

// The tone's power (key-down power less the noise's) against the noise's power, which is the
// power where the tone is silent: the band's noise is all within the receiver's bandwidth.
TEST(BandSound, NoiseAtTheRatioSet) {
    TempDir dir;
    TestRun run = timed_test(200, pc::SoundCardKind::sb16);
    Spans spans = spans_of(rendered(run, nullptr, dir, "clean.wav"));
    ASSERT_GT(frames_in(spans.marks), 10 * kRate);
    ASSERT_GT(frames_in(spans.silences), 10 * kRate);
    for (double snr : {0.0, 10.0, 20.0}) {
        SCOPED_TRACE(snr);
        std::string band = "snr=" + std::to_string(int(snr)) + ",seed=11";
        render_wav(run, band.c_str(), dir.path(), dir.file("band.wav"));
        for (int side = 0; side < 2; ++side) {
            std::vector<float> x = pc::audio::read_wav_channel(dir.file("band.wav").c_str(), side);
            double noise = mean_square(x, spans.silences);
            double tone = mean_square(x, spans.marks) - noise;
            double measured = 10 * std::log10(tone / noise);
            EXPECT_NEAR(measured, snr, 0.5) << "side " << side;
            std::printf("snr=%g side %d: measured %.3f dB\n", snr, side, measured);
        }
    }
}

// The noise is the receiver's: of its power (the rendering less the one without the band),
// nine tenths or more within its bandwidth around the tone (around a higher centre where the
// band would reach below 100 Hz), and less than a hundredth beyond twice that.
TEST(BandSound, NoiseFillsTheReceiversBandwidth) {
    TempDir dir;
    TestRun run = timed_test(200, pc::SoundCardKind::sb16);
    std::vector<float> clean = rendered(run, nullptr, dir, "clean.wav");
    for (double bw : {100.0, 500.0, 2400.0}) {
        SCOPED_TRACE(bw);
        std::string band = "snr=0,bw=" + std::to_string(int(bw)) + ",seed=2";
        std::vector<float> x = rendered(run, band.c_str(), dir, "band.wav");
        for (size_t i = 0; i < x.size(); ++i) x[i] -= clean[i];
        const size_t n = 1 << 14;
        std::vector<double> p = power_spectrum(x, n);
        double centre = std::max(796.5, bw / 2 + 100), total = 0, inside = 0, beyond = 0;
        for (size_t k = 0; k < p.size(); ++k) {
            double d = std::fabs(double(k) * kRate / double(n) - centre);
            total += p[k];
            if (d <= bw / 2) inside += p[k];
            if (d > bw) beyond += p[k];
        }
        EXPECT_GE(inside / total, 0.9);
        EXPECT_LE(beyond / total, 0.01);
        std::printf("bw %g: %.3f within, %.5f beyond twice\n", bw, inside / total, beyond / total);
    }
}

// The speaker's keying edges as the project's keying tool finds them in the WAV file, against
// the stamps of the port writes: the band adds its noise and no delay.
TEST(BandSound, KeyingAsExactAsWithoutTheBand) {
    TempDir dir;
    for (int16_t speed : {200, 1000}) {
        SCOPED_TRACE(speed);
        TestRun run = timed_test(speed, pc::SoundCardKind::none);
        std::vector<pc::audio::KeyingEdge> stamps;
        for (const auto& e : run.sound)
            if (e.port == 0x61) stamps.push_back({pc::audio::FrameMap{}.frame_at(e.t_ns), (e.value & 3) == 3});
        ASSERT_GT(stamps.size(), 1000u);
        // Each edge's distance from its stamp, without the band and with it.
        std::vector<double> off[2];
        for (int with = 0; with < 2; ++with) {
            std::vector<float> x = rendered(run, with ? "snr=30,seed=3" : nullptr, dir, "keying.wav");
            auto found = pc::audio::find_keying_edges(x, 0.25, 40);
            ASSERT_EQ(found.size(), stamps.size()) << with;
            for (size_t i = 0; i < found.size(); ++i) {
                ASSERT_EQ(found[i].down, stamps[i].down) << i;
                off[with].push_back(found[i].frame - stamps[i].frame);
            }
        }
        double worst[2] = {0, 0}, mean[2] = {0, 0};
        for (int with = 0; with < 2; ++with)
            for (double d : off[with]) {
                worst[with] = std::max(worst[with], std::fabs(d));
                mean[with] += d / double(off[with].size());
            }
        // Without the band a tenth of a frame (2 us), as the renderer's own test has it. With it
        // the noise moves the half-amplitude crossings a little, either way: no edge moves by a
        // quarter of a frame (5 us), and on the mean they stay where they were (no delay).
        EXPECT_LE(worst[0], 0.1);
        EXPECT_LE(worst[1], 0.25);
        EXPECT_NEAR(mean[1], mean[0], 0.005);
        std::printf("keying at %d: worst %.3f frames without the band, %.3f with; mean %.4f and %.4f\n", speed,
                    worst[0], worst[1], mean[0], mean[1]);
    }
}

namespace {
// The tone's gain at each steady stretch of a mark: the RMS with the band over the RMS without.
struct Gain {
    double t;  // seconds
    double g;
};
std::vector<Gain> gains(const std::vector<float>& band, const std::vector<float>& clean, const std::vector<Span>& marks) {
    std::vector<Gain> out;
    for (const Span& m : marks) {
        double b = 0, c = 0;
        for (int64_t i = m.from; i < m.to; ++i) {
            b += double(band[size_t(i)]) * band[size_t(i)];
            c += double(clean[size_t(i)]) * clean[size_t(i)];
        }
        out.push_back({0.5 * double(m.from + m.to) / kRate, std::sqrt(b / c)});
    }
    return out;
}
}  // namespace

// Over the test's 60 s at 200: the tone's gain, sampled every 2.5 s (nearly independent
// samples for a bandwidth of 0.2 Hz), passes a Kolmogorov-Smirnov test against the Rayleigh
// distribution at the 1 % level; and the fading spectrum's RMS width, from the gain's rate of
// change (Rice: the envelope's derivative has the variance (2 pi B)^2 E[g^2] / 2 for a
// spectrum of RMS width B), is within 50 % of 0.2 Hz. Over 30 seeds (doc/band.md) D stayed
// within 0.08 to 0.25 against the limit 0.32, and the width within 0.160 to 0.214 Hz.
TEST(BandSound, FadingIsRayleighAtItsBandwidth) {
    TempDir dir;
    TestRun run = timed_test(200, pc::SoundCardKind::sb16);
    std::vector<float> clean = rendered(run, nullptr, dir, "clean.wav");
    std::vector<float> x = rendered(run, "qsb=0.2,seed=1", dir, "band.wav");
    std::vector<Gain> all = gains(x, clean, spans_of(clean).marks);
    ASSERT_GT(all.size(), 300u);
    std::vector<Gain> g;
    for (const Gain& v : all)
        if (v.t < all.front().t + 60) g.push_back(v);
    ASSERT_GT(g.back().t - g.front().t, 59);

    double mean_square = 0;
    for (const Gain& v : g) mean_square += v.g * v.g / double(g.size());
    std::vector<double> sample;
    size_t k = 0;
    for (double t = g.front().t; t <= g.back().t; t += 2.5) {
        while (k + 1 < g.size() && std::fabs(g[k + 1].t - t) < std::fabs(g[k].t - t)) ++k;
        sample.push_back(g[k].g);
    }
    std::sort(sample.begin(), sample.end());
    double n = double(sample.size()), d = 0;
    for (size_t i = 0; i < sample.size(); ++i) {
        double cdf = 1 - std::exp(-sample[i] * sample[i] / mean_square);
        d = std::max({d, double(i + 1) / n - cdf, cdf - double(i) / n});
    }
    double limit = 1.628 / (std::sqrt(n) + 0.12 + 0.11 / std::sqrt(n));  // 1 %
    EXPECT_LT(d, limit);

    double slope_square = 0;
    int pairs = 0;
    for (size_t i = 1; i < g.size(); ++i) {
        double dt = g[i].t - g[i - 1].t;
        if (dt > 0.3) continue;
        double v = (g[i].g - g[i - 1].g) / dt;
        slope_square += v * v;
        ++pairs;
    }
    ASSERT_GT(pairs, 200);
    double width = std::sqrt(2 * slope_square / pairs / mean_square) / (2 * M_PI);
    EXPECT_NEAR(width, 0.2, 0.1);
    std::printf("fading: %d samples, D %.3f (limit %.3f), width %.3f Hz\n", int(n), d, limit, width);
}

namespace {
// Bursts where |x| reaches threshold, one ending where it stays below for gap frames.
int bursts(const std::vector<float>& x, double threshold, int64_t from, int64_t to, int64_t gap) {
    int count = 0;
    int64_t last = -gap - 1;
    for (int64_t i = from; i < to; ++i) {
        if (std::fabs(x[size_t(i)]) < threshold) continue;
        if (i - last > gap) ++count;
        last = i;
    }
    return count;
}
}  // namespace

// qrn=5 over 60 s of the test: the band's part of the sound (the rendering less the one
// without the band) holds 300 crashes, give or take 20 %. A crash is a burst reaching half the
// tone's amplitude; it ends 5 ms below that.
TEST(BandSound, CrashesAtTheirRate) {
    TempDir dir;
    TestRun run = timed_test(200, pc::SoundCardKind::sb16);
    std::vector<float> clean = rendered(run, nullptr, dir, "clean.wav");
    std::vector<float> x = rendered(run, "qrn=5,seed=1", dir, "band.wav");
    ASSERT_EQ(x.size(), clean.size());
    ASSERT_GT(x.size(), size_t(66 * kRate));
    for (size_t i = 0; i < x.size(); ++i) x[i] -= clean[i];
    int64_t from = int64_t(5 * kRate), to = from + int64_t(60 * kRate);
    int crashes = bursts(x, 0.1, from, to, int64_t(0.005 * kRate));
    EXPECT_NEAR(crashes, 300, 60);
    std::printf("crashes in 60 s: %d\n", crashes);
}

namespace {
// The carriers within 350 Hz of hz: the spectral lines (0.7 Hz bins) that stand highest above
// the spectrum around them (its median within 20 Hz either side; random keying spreads a
// carrier's power smoothly, its carrier stays a line), at least 60 Hz apart, highest first.
std::vector<double> carriers(const std::vector<float>& x, double hz, size_t count) {
    const size_t n = 1 << 16;
    std::vector<double> p = power_spectrum(x, n);
    double bin = kRate / double(n);
    int around = int(20 / bin);
    std::vector<std::pair<double, double>> lines;  // height over the surroundings, Hz
    for (int k = int((hz - 350) / bin); k <= int((hz + 350) / bin); ++k) {
        std::vector<double> near(p.begin() + k - around, p.begin() + k + around + 1);
        std::nth_element(near.begin(), near.begin() + around, near.end());
        double line = p[size_t(k)] + std::max(p[size_t(k - 1)], p[size_t(k + 1)]);  // a line between two bins
        lines.push_back({line / near[size_t(around)], k * bin});
    }
    std::sort(lines.rbegin(), lines.rend());
    std::vector<double> found;
    for (const auto& [height, f] : lines) {
        bool apart = true;
        for (double g : found) apart = apart && std::fabs(f - g) >= 60;
        if (apart) found.push_back(f);
        if (found.size() == count) break;
    }
    return found;
}

// The decoded text read as words of the vocabulary, whether or not the decoder heard the word
// gaps: the fewest characters left unread, and the words read.
struct Reading {
    std::vector<std::string> words;
    size_t unread = 0, length = 0;
};
Reading read_as(const std::string& decoded, const std::vector<std::string>& vocabulary) {
    std::string s;
    for (char c : decoded)
        if (c != ' ' && c != '\n') s += c;
    // best[i]: the fewest unread characters in s[0, i), and the word that ends there.
    std::vector<size_t> best(s.size() + 1, SIZE_MAX);
    std::vector<int> word(s.size() + 1, -1);
    best[0] = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (best[i] == SIZE_MAX) continue;
        if (best[i] + 1 < best[i + 1]) {
            best[i + 1] = best[i] + 1;
            word[i + 1] = -1;
        }
        for (size_t w = 0; w < vocabulary.size(); ++w) {
            const std::string& v = vocabulary[w];
            if (s.compare(i, v.size(), v) == 0 && best[i] < best[i + v.size()]) {
                best[i + v.size()] = best[i];
                word[i + v.size()] = int(w);
            }
        }
    }
    Reading r;
    r.unread = best[s.size()];
    r.length = s.size();
    for (size_t i = s.size(); i > 0;) {
        if (word[i] < 0) {
            --i;
            continue;
        }
        r.words.insert(r.words.begin(), vocabulary[size_t(word[i])]);
        i -= vocabulary[size_t(word[i])].size();
    }
    return r;
}
}  // namespace

// Two other stations: the rendering holds two carriers beside the tone's. Each, cut out of the
// band's part of the sound 40 Hz either side, keeps its level (-10 to +6 dB against the tone's,
// less what the receiver's filter takes at its edge) and a speed within 30 % of the trainer's
// 200, and multimon-ng reads it as CQ calls and call signs of the call-sign file. Over 40
// seeds every station read so but two, weak ones at the receiver's edge beside a louder one
// (doc/band.md).
TEST(BandSound, OtherStationsReadAsCallsAndCq) {
    if (!have("sox") || !have("multimon-ng")) GTEST_SKIP() << "sox and multimon-ng are needed (scripts/deps.sh test)";
    TempDir dir;
    std::vector<std::string> bank = callsigns::make_list(40, 19);
    {
        std::string file;
        for (const std::string& c : bank) file += c + "\r\n";
        std::FILE* f = std::fopen(dir.file("RUFZFILE.DTA").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    std::vector<std::string> vocabulary = bank;
    for (const char* w : {"CQ", "DE", "K"}) vocabulary.push_back(w);
    TestRun run = timed_test(200, pc::SoundCardKind::sb16);
    render_wav(run, "qrm=2,seed=1", dir.path(), dir.file("band.wav"));
    render_wav(run, nullptr, dir.path(), dir.file("clean.wav"));
    // The band's part: the rendering less the one without the band.
    shell_output("sox -D -m -v 1 '" + dir.file("band.wav") + "' -v -1 '" + dir.file("clean.wav") + "' '" + dir.file("part.wav") + "'");
    std::vector<float> x = pc::audio::read_wav_channel(dir.file("band.wav").c_str(), 0);
    const double tone = 796.5;
    std::vector<double> found = carriers(x, tone, 3);
    ASSERT_EQ(found.size(), 3u);
    std::vector<double> others;
    for (double f : found)
        if (std::fabs(f - tone) > 20) others.push_back(f);
    ASSERT_EQ(others.size(), 2u) << found[0] << " " << found[1] << " " << found[2];
    for (double f : others) {
        SCOPED_TRACE(f);
        std::string alone = dir.file("alone.wav");
        shell_output("sox '" + dir.file("part.wav") + "' -c 1 '" + alone + "' sinc -n 16384 " + std::to_string(int(f - 40)) +
              "-" + std::to_string(int(f + 40)) + " 2>/dev/null");
        std::vector<float> y = pc::audio::read_wav_channel(alone.c_str(), 0);
        ASSERT_GT(y.size(), size_t(60 * kRate));
        // Its envelope (the RMS over 2 ms, times the square root of two), and where it rises
        // through 55 % of its peak (after falling under 45 %). From one element's start to the
        // next one's within a character is two dots after a dot, four after a dash, however
        // the filter rounds the edges: two dots is the median of those intervals shorter than
        // 1.5 times the sixth shortest part of them.
        const size_t w = size_t(0.002 * kRate);
        std::vector<float> env(y.size(), 0.0f);
        double sum = 0;
        for (size_t i = 0; i < y.size(); ++i) {
            sum += double(y[i]) * y[i];
            if (i >= w) sum -= double(y[i - w]) * y[i - w];
            if (i >= w) env[i - w / 2] = float(std::sqrt(2 * std::max(sum, 0.0) / double(w)));
        }
        float peak = *std::max_element(env.begin(), env.end());
        std::vector<double> starts_apart;
        bool on = false;
        double last_start = -1;
        for (size_t i = 0; i < env.size(); ++i) {
            if (!on && env[i] > 0.55f * peak) {
                on = true;
                double t = double(i) / kRate;
                if (last_start >= 0 && t - last_start < 0.2) starts_apart.push_back(t - last_start);
                last_start = t;
            } else if (on && env[i] < 0.45f * peak) {
                on = false;
            }
        }
        ASSERT_GT(starts_apart.size(), 50u);
        std::sort(starts_apart.begin(), starts_apart.end());
        double shortest = starts_apart[starts_apart.size() / 6];
        std::vector<double> two_dots;
        for (double d : starts_apart)
            if (d < 1.5 * shortest) two_dots.push_back(d);
        double speed = 6 / (two_dots[two_dots.size() / 2] / 2);
        // Its level against the tone's (amplitude 0.205): within the receiver's passband (200 Hz
        // either side of the tone, where its filter takes less than 0.3 dB) it is -10 to +6 dB.
        double level_db = 20 * std::log10(peak / 0.205);
        EXPECT_LE(level_db, 6.5);
        if (std::fabs(f - tone) < 200) {
            EXPECT_GE(level_db, -10.5);
        }
        EXPECT_NEAR(speed, 200, 0.3 * 200 + 5);

        // Slowed so that its dot lasts 60 ms at multimon-ng's rate, as the README does, with a
        // threshold halfway between the station's level keyed and silent (the mean magnitude
        // over 5 ms: its 90th percentile and its median, a station being silent most of the
        // time): multimon-ng's own, two thirds of a decaying peak, is caught where a louder
        // neighbour's keying beats with a weak station.
        std::vector<double> level;
        for (size_t i = 0; i + 240 <= y.size(); i += 240) {
            double m = 0;
            for (size_t j = i; j < i + 240; ++j) m += std::fabs(y[j]);
            level.push_back(m / 240 * 32768);
        }
        std::sort(level.begin(), level.end());
        int threshold = int((level[level.size() * 9 / 10] + level[level.size() / 2]) / 2);
        std::string decoded = shell_output("sox '" + alone + "' -r " + std::to_string(int(220.5 * speed)) +
                                    " -b 16 -e signed -t raw - 2>/dev/null | multimon-ng -q -c -a MORSE_CW -d 60 -g 60 "
                                    "-y -x -o " + std::to_string(threshold) + " -t raw - 2>/dev/null");
        Reading r = read_as(decoded, vocabulary);
        int calls = 0, cq = 0;
        for (const std::string& word : r.words) {
            calls += std::find(bank.begin(), bank.end(), word) != bank.end();
            cq += word == "CQ";
        }
        std::printf("station at %.0f Hz, %.1f dB, speed %.0f: %d calls, %d CQ, %zu of %zu characters unread: %s\n", f,
                    level_db, speed, calls, cq, r.unread, r.length, decoded.c_str());
        EXPECT_GE(calls, 3) << decoded;
        EXPECT_LE(r.unread * 10, r.length) << decoded;
    }
}

// At 10 dB in the receiver's 500 Hz the trainer's own test, slowed to half speed as the README
// shows, reads back exactly as revealed. multimon-ng's automatic threshold (two thirds of a
// slowly decaying peak) is caught by the noise's peaks, so it is given a fixed one: the
// geometric mean of the magnitudes where the tone sounds and where it is silent.
TEST(BandSound, OwnTestReadsBackAtTenDb) {
    if (!have("sox") || !have("multimon-ng")) GTEST_SKIP() << "sox and multimon-ng are needed (scripts/deps.sh test)";
    TempDir dir;
    TestRun run = timed_test(200, pc::SoundCardKind::sb16);
    ASSERT_GT(run.text.size(), 150u);
    Spans spans = spans_of(rendered(run, nullptr, dir, "clean.wav"));
    std::vector<float> x = rendered(run, "snr=10,seed=1", dir, "band.wav");
    auto mean_magnitude = [&](const std::vector<Span>& spans) {
        double sum = 0, n = 0;
        for (const Span& s : spans)
            for (int64_t i = s.from; i < s.to; ++i, ++n) sum += std::fabs(x[size_t(i)]);
        return sum / n * 32768;
    };
    int threshold = int(std::sqrt(mean_magnitude(spans.marks) * mean_magnitude(spans.silences)));
    std::string decoded = shell_output("sox '" + dir.file("band.wav") +
                                "' -r 44100 -c 1 -b 16 -e signed -t raw - 2>/dev/null | multimon-ng -q -c -a MORSE_CW "
                                "-d 60 -g 60 -y -x -o " + std::to_string(threshold) + " -t raw - 2>/dev/null");
    // The preamble, then the groups, then +.
    size_t from = decoded.find('='), to = decoded.rfind('+');
    ASSERT_NE(from, std::string::npos) << decoded;
    ASSERT_NE(to, std::string::npos) << decoded;
    std::string groups;
    for (char c : decoded.substr(from + 1, to - from - 1))
        if (c != ' ' && c != '\n') groups += c;
    EXPECT_EQ(groups, run.text) << "threshold " << threshold << ": " << decoded;
}

namespace {
std::string file_bytes(const std::string& path) {
    std::string out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}
}  // namespace

// The same seed gives the same band, sample for sample, and another seed another. With the
// speaker the renderings are cut into blocks of other sizes as well (the FM emulator's own
// output depends on how its samples are asked for, so there the blocks stay the same).
TEST(BandSound, TheSeedRepeatsTheBand) {
    TempDir dir;
    const char* all = "snr=3,qsb=0.2,qrn=2,qrm=4,seed=7";
    for (auto board : {pc::SoundCardKind::none, pc::SoundCardKind::sb16}) {
        SCOPED_TRACE(int(board));
        TestRun run = timed_test(1000, board);
        render_wav(run, all, dir.path(), dir.file("a.wav"), 1);
        render_wav(run, all, dir.path(), dir.file("b.wav"), board == pc::SoundCardKind::none ? 2 : 1);
        render_wav(run, "snr=3,qsb=0.2,qrn=2,qrm=4,seed=8", dir.path(), dir.file("c.wav"), 1);
        std::string a = file_bytes(dir.file("a.wav")), b = file_bytes(dir.file("b.wav"));
        std::string c = file_bytes(dir.file("c.wav"));
        ASSERT_GT(a.size(), size_t(4 * 60 * kRate));
        EXPECT_TRUE(a == b);
        ASSERT_EQ(a.size(), c.size());
        size_t differ = 0;
        for (size_t i = 44; i < a.size(); i += 2) differ += a.compare(i, 2, c, i, 2) != 0;
        EXPECT_GT(differ, (a.size() - 44) / 2 * 9 / 10);
    }
}

// Without MORZ_BAND, with it empty, and with only conditions nothing is heard of, the sound is
// what it is without any band.
TEST(BandSound, NoBandLeavesTheSoundAsItIs) {
    TempDir dir;
    for (auto board : {pc::SoundCardKind::none, pc::SoundCardKind::sb16}) {
        TestRun run = timed_test(1000, board);
        render_wav(run, nullptr, dir.path(), dir.file("none.wav"), 1);
        std::string none = file_bytes(dir.file("none.wav"));
        for (const char* band : {"", "seed=5", "bw=100,qrn=0,qrm=0"}) {
            render_wav(run, band, dir.path(), dir.file("band.wav"), 1);
            EXPECT_TRUE(file_bytes(dir.file("band.wav")) == none) << band;
        }
    }
}

