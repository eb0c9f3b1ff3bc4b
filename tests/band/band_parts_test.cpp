// Parts of the band on their own: what it reads of the trainer's tone from the port writes,
// the call signs its stations send, and a band without a seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pc/audio/audio_format.h"
#include "pc/band/band.h"
#include "pc/band/fading.h"
#include "pc/band/station_texts.h"
#include "pc/band/tone_watch.h"
#include "tests/band/band_run.h"

using namespace band_run;

// The pitch and the speed of whole timed tests, on the speaker and on the FM board, as the
// band reads them from the writes: at the end of each test its speed and its tone.
TEST(BandParts, ToneWatchReadsThePitchAndTheSpeed) {
    struct Case {
        int16_t speed;
        pc::SoundCardKind board;
        double pitch;
    };
    for (const Case& c : {Case{200, pc::SoundCardKind::none, 1193182.0 / 1491}, Case{1000, pc::SoundCardKind::none, 1193182.0 / 1491},
                          Case{200, pc::SoundCardKind::sb16, 796.5}, Case{1000, pc::SoundCardKind::sbpro, 796.5}}) {
        SCOPED_TRACE(c.speed);
        SCOPED_TRACE(int(c.board));
        TestRun run = timed_test(c.speed, c.board);
        pc::band::ToneWatch watch;
        EXPECT_EQ(watch.speed_cpm(), 200);
        int downs = 0;
        for (const auto& e : run.sound)
            downs += watch.write(e.port, e.value, int64_t(pc::audio::FrameMap{}.frame_at(e.t_ns))) ==
                     pc::band::ToneWatch::Change::key_down;
        EXPECT_GT(downs, 300);
        EXPECT_FALSE(watch.keyed());
        EXPECT_NEAR(watch.pitch_hz(), c.pitch, 0.1);
        EXPECT_NEAR(watch.speed_cpm(), c.speed, 0.01 * c.speed);
    }
}

TEST(BandParts, StationsSendCallsOfTheFileOrGeneratedOnes) {
    TempDir dir;
    {
        std::FILE* f = std::fopen(dir.file("rufzfile.dta").c_str(), "wb");
        std::fputs("dl1abc\r\nok1xyz/p\r\n\r\nNOT A CALL\r\nX\r\nJA1\r\n", f);
        std::fclose(f);
    }
    std::vector<std::string> read = pc::band::read_call_sign_file(dir.file("rufzfile.dta"));
    EXPECT_EQ(read, (std::vector<std::string>{"DL1ABC", "OK1XYZ/P", "JA1"}));

    pc::band::BandRandom random(5);
    pc::band::StationTexts bank(read, 1), generated({}, 1);
    EXPECT_GT(generated.calls().size(), 100u);
    int cq = 0, calls = 0;
    for (int i = 0; i < 200; ++i) {
        std::string t;
        bank.transmission(random, "DL1ABC", t);
        t += " ";
        for (size_t start = 0, end; (end = t.find(' ', start)) != std::string::npos; start = end + 1) {
            std::string w = t.substr(start, end - start);
            if (w == "CQ") {
                ++cq;
            } else if (w != "DE" && w != "K") {
                EXPECT_NE(std::find(read.begin(), read.end(), w), read.end()) << w;
                ++calls;
            }
        }
    }
    EXPECT_GT(cq, 50);
    EXPECT_GT(calls, 200);
}

// Without a seed each start draws a band of its own.
TEST(BandParts, WithoutASeedEachStartDiffers) {
    std::optional<pc::band::BandSettings> s = pc::band::BandSettings{};
    s->snr_db = 6;
    auto a = pc::band::make_band(s, "/nonexistent"), b = pc::band::make_band(s, "/nonexistent");
    ASSERT_TRUE(a && b);
    EXPECT_NE(static_cast<pc::band::Band&>(*a).seed(), static_cast<pc::band::Band&>(*b).seed());
    s->seed = 42;
    EXPECT_EQ(static_cast<pc::band::Band&>(*pc::band::make_band(s, "/nonexistent")).seed(), 42u);
}

// The fading gain over the whole range of bandwidths, slow fading and flutter alike: unit mean
// power, and the RMS width of its spectrum (from the gain's rate of change, as the WAV test
// measures it), over 400 fading times: 0.9 B for a half-power width of B (doc/band.md).
TEST(BandParts, FadingHasItsBandwidthAndUnitPower) {
    for (double b : {0.05, 0.3, 1.0, 3.0, 33.0}) {
        SCOPED_TRACE(b);
        pc::band::Fading fading(b, pc::band::BandRandom(3));
        const int64_t frames = int64_t(400 / b * pc::audio::kSampleRate);
        const int step = std::max(1, int(pc::audio::kSampleRate / (200 * b)));  // 200 looks a fading time
        double power = 0, slope = 0, last = -1;
        int64_t n = 0;
        for (int64_t f = 0; f < frames; ++f) {
            double g = fading.next();
            if (f % step) continue;
            power += g * g;
            if (last >= 0) slope += std::pow((g - last) * pc::audio::kSampleRate / step, 2);
            last = g;
            ++n;
        }
        power /= double(n);
        slope /= double(n - 1);
        EXPECT_NEAR(power, 1, 0.15);
        double width = std::sqrt(2 * slope / power) / (2 * M_PI);
        EXPECT_NEAR(width, 0.9 * b, 0.05 * b);
        std::printf("fading %g Hz: mean power %.3f, width %.3f Hz\n", b, power, width);
    }
}
