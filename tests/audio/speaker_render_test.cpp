#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "pc/audio/keying_edges.h"
#include "pc/audio/renderer.h"
#include "pc/audio/speaker_source.h"
#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "src/morse/morse_sender.h"
#include "src/morse/morse_table.h"
#include "src/shared/tick_clock.h"
#include "src/morse/tone.h"
#include "src/shared/line_store.h"
#include "tests/support/trainer_fixture.h"

namespace {
using pc::audio::FrameMap;
using pc::audio::Renderer;

constexpr double kAmp = pc::audio::SpeakerSource::kAmplitude;

// Renders frames [0, frames) in blocks of varying size; returns the left channel.
std::vector<float> render_left(Renderer& r, int64_t frames, unsigned seed = 1) {
    std::vector<float> left;
    std::vector<float> block(2 * 4096);
    FrameMap map;
    std::srand(seed);
    while (r.next_frame() < frames) {
        int n = int(std::min<int64_t>(1 + std::rand() % 700, frames - r.next_frame()));
        r.render(block.data(), n, map);
        for (int i = 0; i < n; ++i) {
            left.push_back(block[2 * size_t(i)]);
            EXPECT_EQ(block[2 * size_t(i)], block[2 * size_t(i) + 1]);
        }
    }
    return left;
}

// Magnitude of the frequency hz in x (Hann window), relative to a full-scale sine of amplitude 1.
double magnitude(const std::vector<float>& x, double hz) {
    double re = 0, im = 0, wsum = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(n) / double(x.size() - 1));
        double ph = 2 * M_PI * hz * double(n) / pc::audio::kSampleRate;
        re += w * x[n] * std::cos(ph);
        im += w * x[n] * std::sin(ph);
        wsum += w;
    }
    return 2 * std::hypot(re, im) / wsum;
}

double db(double ratio) { return 20 * std::log10(ratio); }
}  // namespace

TEST(SpeakerRender, KeyingEdgesLieWithinOneSampleOfTheirStamps) {
    struct Case {
        int16_t speed;
        int16_t hz;
        const char* text;
    };
    const Case cases[] = {{200, 800, "PARIS CQ"}, {1000, 600, "5NN TU 73"}, {2000, 800, "HELLO WORLD 0123"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        pc::TestMachine m;
        trainer_fixture::install(m);
        morse_table_build();
        line_store.document_lines = 1000;
        Renderer renderer;
        m.audio = &renderer;
        tone_set_frequency(c.hz);
        tick_set_speed(c.speed);
        for (;;) {
            tick_start();
            int16_t done = send_step(c.text, -1, -1);
            tick_wait();
            if (done) break;
        }
        std::vector<pc::audio::KeyingEdge> expected;
        for (const pc::PortWrite& w : m.port_log) {
            if (w.port != 0x61) continue;
            expected.push_back({FrameMap{}.frame_at(w.t_ns), (w.value & 3) == 3});
        }
        ASSERT_GT(expected.size(), 20u);
        int64_t frames = int64_t(expected.back().frame) + 4800;
        std::vector<float> left = render_left(renderer, frames, unsigned(c.speed));
        // Nothing is heard before the first tone, and a gate that is off is silence itself.
        for (int64_t i = 0; i < int64_t(expected.front().frame) - 30; ++i) ASSERT_EQ(left[size_t(i)], 0.0f);
        for (int64_t i = int64_t(expected.back().frame) + 30; i < frames; ++i) ASSERT_EQ(left[size_t(i)], 0.0f);

        auto found = pc::audio::find_keying_edges(left, kAmp, 40);
        ASSERT_EQ(found.size(), expected.size());
        double worst = 0;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].down, expected[i].down) << i;
            worst = std::max(worst, std::fabs(found[i].frame - expected[i].frame));
        }
        // A tenth of a frame (2 us), also where a tone ends just after one of its own
        // transitions (a dot at 200 is 24.007 periods of 800 Hz).
        EXPECT_LE(worst, 0.1);
    }
}

TEST(SpeakerRender, SquareWaveAtTheCounterFrequencyWithoutAliases) {
    for (uint16_t divisor : {uint16_t(1491), uint16_t(119)}) {
        SCOPED_TRACE(divisor);
        Renderer r;
        r.post(0x43, 0xB6, 0);
        r.post(0x42, uint8_t(divisor), 0);
        r.post(0x42, uint8_t(divisor >> 8), 0);
        r.post(0x61, 0x33, 1000000);
        std::vector<float> all = render_left(r, 2 * 48000);
        std::vector<float> x(all.begin() + 48000, all.end());  // one second of steady tone
        double f0 = 1193182.0 / divisor;
        double fund = magnitude(x, f0);
        EXPECT_NEAR(fund, kAmp * 4 / M_PI, 0.01 * kAmp);  // a square wave's fundamental
        // Off by 2 Hz: far down the window's skirt.
        EXPECT_LT(magnitude(x, f0 + 3), fund * 0.01);
        for (int h = 3; h <= 15; h += 2) {
            double hf = f0 * h;
            double folded = std::fmod(hf, 48000.0);
            if (folded > 24000) folded = 48000 - folded;
            double m = magnitude(x, folded);
            if (hf < 19000) {
                EXPECT_NEAR(db(m / fund), db(1.0 / h), 0.5) << "harmonic " << h;
            } else if (hf > 24000) {
                EXPECT_LT(db(m / fund), -70) << "alias of harmonic " << h << " at " << folded << " Hz";
            }
        }
    }
}

TEST(SpeakerRender, CounterProgrammingWhileSounding) {
    // A new divisor written while the tone sounds changes the pitch; the gate alone (bit 0)
    // without bit 1 is silent; bit 1 alone holds the speaker still.
    Renderer r;
    r.post(0x43, 0xB6, 0);
    r.post(0x42, 0xA9, 0);  // 1193 -> 1000.2 Hz
    r.post(0x42, 0x04, 0);
    r.post(0x61, 0x03, 0);
    r.post(0x42, 0x55, 1000000000);  // 597 -> 1998.6 Hz, low then high byte
    r.post(0x42, 0x02, 1000000000);
    r.post(0x61, 0x01, 2000000000);
    r.post(0x61, 0x02, 3000000000);
    std::vector<float> x = render_left(r, 4 * 48000 + 2000);
    auto second = [&](int s) {
        return std::vector<float>(x.begin() + s * 48000 + 2000, x.begin() + s * 48000 + 2000 + 40000);
    };
    std::vector<float> s0 = second(0), s1 = second(1), s2 = second(2), s3 = second(3);
    EXPECT_GT(magnitude(s0, 1193182.0 / 1193), 0.3);
    EXPECT_LT(magnitude(s0, 1193182.0 / 597), 0.01);
    EXPECT_GT(magnitude(s1, 1193182.0 / 597), 0.3);
    EXPECT_LT(magnitude(s1, 1193182.0 / 1193), 0.01);
    for (float v : s2) ASSERT_EQ(v, 0.0f);
    for (float v : s3) ASSERT_NEAR(v, kAmp, 1e-6);
}
