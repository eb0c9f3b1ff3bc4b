// The FM tone as it is heard: the trainer's register writes on a test machine rendered offline
// through the renderer with the FM chip as a source. Pitch, keying edges against their stamps,
// the level and its steps, the beat tones and the pan on each stereo board, and that the tone's
// spectrum holds nothing else worth hearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "pc/audio/fm_source.h"
#include "pc/audio/renderer.h"
#include "src/morse/tone.h"
#include "src/screen/keyboard.h"
#include "src/sound/fm_tone.h"
#include "src/sound/sound_keys.h"
#include "tests/sound/board_fixture.h"
#include "tests/support/fft.h"

using namespace board_fixture;
using pc::SoundCardKind;
using pc::audio::FmSource;
using pc::audio::FrameMap;
using pc::audio::Renderer;

namespace {

constexpr double kRate = pc::audio::kSampleRate;
constexpr uint64_t kMs = 1000000;

// The trainer with a board and the FM chip in the renderer, its writes stamped by the test clock.
struct FmBench {
    explicit FmBench(SoundCardKind kind) : m(with_board(kind)) {
        fresh_program(m);
        auto source = std::make_unique<FmSource>(pc::fm_chips_of(kind));
        fm = source.get();
        renderer.add_source(std::move(source));
        m.audio = &renderer;
        EXPECT_TRUE(detect_and_init(m));
    }
    // Start-up's detection and set-up take about 110 ms of the test clock.
    void at_ms(double ms) {
        ASSERT_GE(uint64_t(ms * kMs), m.now_ns());
        m.advance(uint64_t(ms * kMs) - m.now_ns());
    }
    // Renders up to the emulated time t plus the latency and a margin; the left and right channels.
    void render_to_ms(double ms) {
        int64_t end = int64_t(FrameMap{}.frame_at(uint64_t(ms * kMs)));
        std::vector<float> block(2 * 1000);
        while (renderer.next_frame() < end) {
            int n = int(std::min<int64_t>(1 + (renderer.next_frame() * 7919) % 997, end - renderer.next_frame()));
            renderer.render(block.data(), n, FrameMap{});
            for (int i = 0; i < n; ++i) {
                left.push_back(block[2 * size_t(i)]);
                right.push_back(block[2 * size_t(i) + 1]);
            }
        }
    }
    // The frames of the emulated span [from_ms, to_ms) as heard.
    static std::vector<float> span(const std::vector<float>& x, double from_ms, double to_ms) {
        auto a = size_t(FrameMap{}.frame_at(uint64_t(from_ms * kMs)));
        auto b = size_t(FrameMap{}.frame_at(uint64_t(to_ms * kMs)));
        return std::vector<float>(x.begin() + long(a), x.begin() + long(std::min(b, x.size())));
    }

    pc::TestMachine m;
    Renderer renderer;
    FmSource* fm = nullptr;
    std::vector<float> left, right;
};

// Amplitude of the sine at hz in x (Blackman-Harris window: its side lobes lie 92 dB down).
double amplitude(const std::vector<float>& x, double hz) {
    const double a[] = {0.35875, 0.48829, 0.14128, 0.01168};
    std::complex<double> sum = 0;
    double wsum = 0;
    size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        double p = 2 * M_PI * double(i) / double(n - 1);
        double w = a[0] - a[1] * std::cos(p) + a[2] * std::cos(2 * p) - a[3] * std::cos(3 * p);
        sum += w * double(x[i]) * std::polar(1.0, -2 * M_PI * hz * double(i) / kRate);
        wsum += w;
    }
    return 2 * std::abs(sum) / wsum;
}

double db(double ratio) { return 20 * std::log10(ratio); }

// Magnitudes of the bins 0 to n/2 of x (n a power of two) under the same window.
constexpr size_t kSpectrumSize = 1 << 15;
std::vector<double> spectrum(const std::vector<float>& x) {
    const double a[] = {0.35875, 0.48829, 0.14128, 0.01168};
    size_t n = x.size();
    std::vector<std::complex<double>> v(n);
    for (size_t i = 0; i < n; ++i) {
        double p = 2 * M_PI * double(i) / double(n - 1);
        v[i] = (a[0] - a[1] * std::cos(p) + a[2] * std::cos(2 * p) - a[3] * std::cos(3 * p)) * double(x[i]);
    }
    fft(v);
    std::vector<double> mag(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) mag[k] = std::abs(v[k]);
    return mag;
}

// Frequency from the upward zero crossings, each placed between its two samples.
double frequency(const std::vector<float>& x) {
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            double t = double(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = t;
            last = t;
            ++count;
        }
    }
    return count < 2 ? 0 : (count - 1) * kRate / (last - first);
}

double peak(const std::vector<float>& x) {
    double p = 0;
    for (float v : x) p = std::max(p, double(std::fabs(v)));
    return p;
}

// The chip's frequency for a word: F-number * 49716 / 2^(20 - block).
double chip_hz(uint16_t word) { return (word & 0x3FF) * 49716.0 / double(1 << (20 - ((word >> 10) & 7))); }

// Where the 800 Hz dot keyed on at frame `on` has its sine's phase 0, in frames from that
// stamp: read from the phase of the steady tone, the start nearest the stamp.
double start_after_stamp(const std::vector<float>& x, double on) {
    const double w = 2 * M_PI * chip_hz(0x160D) / kRate;
    const double period = 2 * M_PI / w;
    std::complex<double> c = 0;
    for (auto n = size_t(on + 200); n < size_t(on + 1300); ++n) c += double(x[n]) * std::polar(1.0, -w * double(n));
    // x = A sin(w (n - t0)) gives arg c = -(w t0 + pi/2).
    double t0 = -(std::arg(c) + M_PI / 2) / w;
    double d = t0 - on;
    return d - period * std::floor(d / period + 0.5);
}

}  // namespace

TEST(FmRender, KeyedToneHasTheChipsPitchOnEachBoard) {
    for (auto kind : {SoundCardKind::sb16, SoundCardKind::sbpro, SoundCardKind::sb}) {
        SCOPED_TRACE(pc::sound_card_name(kind));
        FmBench b(kind);
        b.at_ms(200);
        tone_set_frequency(800);
        tone_on();
        b.render_to_ms(1300);
        for (auto* side : {&b.left, &b.right}) {
            std::vector<float> x = FmBench::span(*side, 300, 1200);
            EXPECT_NEAR(frequency(x), 797, 1);
            EXPECT_NEAR(frequency(x), chip_hz(0x160D), 0.05);  // 796.5 Hz
        }
    }
}

TEST(FmRender, KeyingEdgesLieAtTheirStampsPlusAConstantDelay) {
    // Dots of 30 ms at stamps that fall anywhere between two frames. A key-on starts the
    // chip's oscillator at phase 0: the start is read from the
    // phase of the steady tone. A key-off starts the release: it is found where the tone's
    // envelope (demodulated at its frequency over one period) falls through half its height.
    // Either edge's distance from its stamp may not vary by more than one frame.
    FmBench b(SoundCardKind::sb16);
    b.at_ms(150);
    tone_set_frequency(800);
    std::vector<double> on_frames, off_frames;
    for (int i = 0; i < 40; ++i) {
        double start = 200 + i * 61.0 + i * 0.0137;
        b.at_ms(start);
        tone_on();
        on_frames.push_back(FrameMap{}.frame_at(b.m.port_log.back().t_ns));
        b.at_ms(start + 30);
        tone_off();
        off_frames.push_back(FrameMap{}.frame_at(b.m.port_log.back().t_ns));
    }
    b.render_to_ms(200 + 40 * 61.0 + 50);
    const std::vector<float>& x = b.left;
    const double w = 2 * M_PI * chip_hz(0x160D) / kRate;

    std::vector<double> starts;  // where each dot's sine has phase 0, relative to its stamp
    for (double on : on_frames) starts.push_back(start_after_stamp(x, on));
    std::vector<double> env(x.size(), 0.0);
    std::complex<double> acc = 0;
    const int window = 60;
    for (size_t n = 0; n < x.size(); ++n) {
        acc += double(x[n]) * std::polar(1.0, -w * double(n));
        if (n >= size_t(window)) acc -= double(x[n - window]) * std::polar(1.0, -w * double(n - window));
        env[n] = 2 * std::abs(acc) / window;
    }
    double full = *std::max_element(env.begin(), env.end());
    std::vector<double> downs;
    for (size_t n = 1; n < env.size(); ++n)
        if (env[n - 1] >= full / 2 && env[n] < full / 2)
            downs.push_back(double(n - 1) + (env[n - 1] - full / 2) / (env[n - 1] - env[n]));
    ASSERT_EQ(downs.size(), off_frames.size());
    std::vector<double> ends;
    for (size_t i = 0; i < downs.size(); ++i) ends.push_back(downs[i] - off_frames[i]);

    auto [on_lo, on_hi] = std::minmax_element(starts.begin(), starts.end());
    auto [off_lo, off_hi] = std::minmax_element(ends.begin(), ends.end());
    EXPECT_LE(*on_hi - *on_lo, 1.0);
    EXPECT_LE(*off_hi - *off_lo, 1.0);
    // The oscillator starts in the first frame at or after the stamp (a quarter frame allowed
    // for reading the phase off the chip's sine table); the release's half height (with the
    // demodulator's half period) about a millisecond later.
    EXPECT_GE(*on_lo, -0.25);
    EXPECT_LE(*on_hi, 1.25);
    EXPECT_GT(*off_lo, 0);
    EXPECT_LT(*off_hi, 0.003 * kRate);
    RecordProperty("on_delay_frames", std::to_string(*on_lo) + " to " + std::to_string(*on_hi));
    RecordProperty("off_delay_frames", std::to_string(*off_lo) + " to " + std::to_string(*off_hi));
}

TEST(FmRender, AChipAtRestIsNotRunAndWakesAtTheNextStamp) {
    // A dot, four seconds of silence, another dot: through the silence the chip does not run
    // and puts out zeros; the second dot starts where the first did relative to its stamp.
    FmBench b(SoundCardKind::sb16);
    b.at_ms(150);
    tone_set_frequency(800);
    std::vector<double> on_frames;
    for (double start : {200.0, 5200.0137}) {
        b.at_ms(start);
        tone_on();
        on_frames.push_back(FrameMap{}.frame_at(b.m.port_log.back().t_ns));
        b.at_ms(start + 30);
        tone_off();
        if (start > 1000) break;
        b.render_to_ms(1200);
        int64_t before_silence = b.fm->chip_samples_run();
        EXPECT_GT(before_silence, 0);
        b.render_to_ms(5150);
        EXPECT_EQ(b.fm->chip_samples_run(), before_silence);
        EXPECT_EQ(peak(FmBench::span(b.left, 1200, 5100)), 0.0);
    }
    int64_t before_second = b.fm->chip_samples_run();
    b.render_to_ms(5300);
    EXPECT_GT(b.fm->chip_samples_run(), before_second + int64_t(0.03 * FmSource::kChipRate));
    double first = start_after_stamp(b.left, on_frames[0]);
    double second = start_after_stamp(b.left, on_frames[1]);
    EXPECT_NEAR(second, first, 1.0);
    EXPECT_GE(second, -0.25);
    EXPECT_LE(second, 1.25);
}

TEST(FmRender, LevelSteps) {
    FmBench b(SoundCardKind::sb16);
    b.at_ms(200);
    tone_set_frequency(800);
    tone_on();
    b.at_ms(600);
    for (int i = 0; i < 10; ++i) sound_key(KEY_F7);
    b.at_ms(1100);
    sound_key(KEY_F8);
    b.at_ms(1600);
    b.render_to_ms(1650);
    double f = chip_hz(0x160D);
    double at10 = amplitude(FmBench::span(b.left, 250, 550), f);
    double at20 = amplitude(FmBench::span(b.left, 650, 1050), f);
    double at19 = amplitude(FmBench::span(b.left, 1150, 1550), f);
    // Level 10: a comfortable tone, about as loud as the speaker's square wave at -12 dBFS.
    EXPECT_NEAR(db(at10), -14, 1.5);
    RecordProperty("level_10_dbfs", std::to_string(db(at10)));
    EXPECT_NEAR(db(at20 / at10), -7.5, 0.3);
    EXPECT_NEAR(db(at19 / at20), 0.75, 0.1);
    EXPECT_NEAR(db(amplitude(FmBench::span(b.right, 250, 550), f)), db(at10), 0.01);
}

TEST(FmRender, LoudestToneWithLoudestBeatsDoesNotClip) {
    for (auto kind : {SoundCardKind::sb16, SoundCardKind::sbpro}) {
        SCOPED_TRACE(pc::sound_card_name(kind));
        FmBench b(kind);
        b.at_ms(200);
        for (int i = 0; i < 10; ++i) sound_key(KEY_F8);
        sound_key(KEY_ALT_P);
        for (int i = 0; i < 10; ++i) sound_key(KEY_CTRL_F8);
        tone_set_frequency(800);
        tone_on();
        b.render_to_ms(1100);
        for (auto* side : {&b.left, &b.right}) {
            double p = peak(FmBench::span(*side, 300, 1100));
            EXPECT_LT(p, 1.0);
            EXPECT_GT(p, 0.9);  // the tone and a beat tone at full level add up to nearly full scale
            RecordProperty("loudest_peak_dbfs", std::to_string(db(p)));
        }
    }
}

TEST(FmRender, BeatTonesOneToEachSide) {
    for (auto kind : {SoundCardKind::sb16, SoundCardKind::sbpro}) {
        SCOPED_TRACE(pc::sound_card_name(kind));
        FmBench b(kind);
        b.at_ms(200);
        sound_key(KEY_ALT_P);
        b.at_ms(3200);
        sound_key(KEY_ALT_P);
        b.render_to_ms(3500);
        // Three seconds: the two tones 4 Hz apart stand well apart in the spectrum.
        std::vector<float> l = FmBench::span(b.left, 300, 3200), r = FmBench::span(b.right, 300, 3200);
        EXPECT_NEAR(frequency(l), 150, 1);
        EXPECT_NEAR(frequency(r), 146, 1);
        double lf = chip_hz(0x0B13), rf = chip_hz(0x0AFE);
        EXPECT_LT(db(amplitude(l, rf) / amplitude(l, lf)), -60);
        EXPECT_LT(db(amplitude(r, lf) / amplitude(r, rf)), -60);
        // Off again: once the releases have ended the chip puts out nothing at all.
        EXPECT_EQ(peak(FmBench::span(b.left, 3300, 3500)), 0.0);
        EXPECT_EQ(peak(FmBench::span(b.right, 3300, 3500)), 0.0);
    }
}

TEST(FmRender, PanMovesTheToneLeftRightAndBoth) {
    for (auto kind : {SoundCardKind::sb16, SoundCardKind::sbpro}) {
        SCOPED_TRACE(pc::sound_card_name(kind));
        FmBench b(kind);
        b.at_ms(200);
        tone_set_frequency(800);
        tone_on();
        for (int step = 1; step <= 3; ++step) {
            b.at_ms(100 + 500 * step);
            sound_key(KEY_ALT_S);
        }
        b.render_to_ms(2100);
        double f = chip_hz(0x160D);
        struct Side {
            double left, right;
        };
        std::vector<Side> seen;
        for (int step = 0; step <= 3; ++step) {
            double from = 250 + 500 * step, to = from + 300;
            seen.push_back({db(amplitude(FmBench::span(b.left, from, to), f)),
                            db(amplitude(FmBench::span(b.right, from, to), f))});
        }
        double full = seen[0].left;
        EXPECT_NEAR(seen[0].right, full, 0.01);
        // Left only, right only (the other side at least 40 dB down), both again.
        EXPECT_NEAR(seen[1].left, full, 0.01);
        EXPECT_LT(seen[1].right, full - 40);
        EXPECT_NEAR(seen[2].right, full, 0.01);
        EXPECT_LT(seen[2].left, full - 40);
        EXPECT_NEAR(seen[3].left, full, 0.01);
        EXPECT_NEAR(seen[3].right, full, 0.01);
    }
}

TEST(FmRender, MixerFmLevelScalesEachSide) {
    // Register 26h: left in the high nibble, right in the low, 4 dB a step, FFh full.
    FmBench b(SoundCardKind::sb16);
    b.at_ms(200);
    tone_set_frequency(800);
    tone_on();
    b.at_ms(600);
    b.m.outp(0x224, 0x26);
    b.m.outp(0x225, 0xC7);
    b.render_to_ms(1000);
    double f = chip_hz(0x160D);
    double l0 = amplitude(FmBench::span(b.left, 250, 550), f), r0 = amplitude(FmBench::span(b.right, 250, 550), f);
    EXPECT_NEAR(db(amplitude(FmBench::span(b.left, 650, 950), f) / l0), -12, 0.1);
    EXPECT_NEAR(db(amplitude(FmBench::span(b.right, 650, 950), f) / r0), -32, 0.1);
}

TEST(FmRender, ToneHoldsNoOtherLineWorthHearing) {
    // The chip runs at the stream's own rate: no image or alias of another rate can arise.
    // What the emulator adds beside the tone (its sine table's 10-bit phase, the silent second
    // operator) must stay more than 55 dB below the tone, low, middle and highest tone alike.
    for (int16_t hz : {int16_t(800), int16_t(3000), int16_t(6241)}) {
        SCOPED_TRACE(hz);
        FmBench b(SoundCardKind::sb16);
        b.at_ms(200);
        tone_set_frequency(hz);
        tone_on();
        b.render_to_ms(1300);
        std::vector<float> x = FmBench::span(b.left, 250, 1250);
        x.resize(kSpectrumSize);
        std::vector<double> line = spectrum(x);
        double f0 = chip_hz(fm_frequency_word(hz));
        auto bin0 = size_t(std::max_element(line.begin(), line.end()) - line.begin());
        ASSERT_NEAR(double(bin0), f0 * kSpectrumSize / kRate, 1.0);
        double other = 0;
        for (size_t k = 1; k < line.size(); ++k)
            if (k + 8 < bin0 || k > bin0 + 8) other = std::max(other, line[k]);
        EXPECT_LT(db(other / line[bin0]), -55);
        RecordProperty("largest_other_line_db_" + std::to_string(hz), std::to_string(db(other / line[bin0])));
    }
}

TEST(FmRender, WritesFarAheadOfTheStreamLandAtTheirFrames) {
    // Writes two seconds ahead of what has been rendered (more than the source's first buffer
    // holds): the tone still starts at its frame and the silence before it stays silence. A
    // later write makes the chip run past the release's end: the source is silent only once
    // the tone it has generated ahead has been rendered too.
    FmSource s(pc::FmChips::opl2);
    auto reg = [&](int r, int v, double frame) { s.write(uint16_t(pc::kFmRegister | r), uint8_t(v), frame); };
    for (auto [r, v] : {std::pair{0x20, 0x21}, {0x23, 0xE1}, {0x40, 10}, {0x43, 0xFF}, {0x60, 0xD1}, {0x63, 0xD5},
                        {0x80, 0x0D}, {0x83, 0x0D}, {0xC0, 0x01}, {0xA0, 0x0D}})
        reg(r, v, 0);
    const double on = 96000.5, off = 120000.25;
    reg(0xB0, 0x36, on);
    reg(0xB0, 0x16, off);
    reg(0x40, 10, 125000);
    std::vector<float> out(2 * 130000, 0.0f);
    for (int64_t f = 0; f < 130000; f += 1000) {
        s.render(f, 1000, out.data() + 2 * f);
        EXPECT_EQ(s.silent(), f + 1000 >= 121000) << "after frame " << f + 1000;  // release: 4 ms
    }
    std::vector<float> x;
    for (size_t i = 0; i < 130000; ++i) x.push_back(out[2 * i]);
    // Nothing before the key-on's frame (the first at or after its position), the tone from
    // there on, and after the release nothing at all.
    EXPECT_EQ(peak(std::vector<float>(x.begin(), x.begin() + 96001)), 0.0);
    EXPECT_GT(peak(std::vector<float>(x.begin() + 96001, x.begin() + 96004)), 0.0);
    EXPECT_GT(peak(std::vector<float>(x.begin() + 96001, x.begin() + 97000)), 0.1);
    EXPECT_NEAR(frequency(std::vector<float>(x.begin() + 97000, x.begin() + 119000)), chip_hz(0x160D), 0.1);
    EXPECT_EQ(peak(std::vector<float>(x.begin() + 121000, x.end())), 0.0);
}
