// End to end: the trainer itself in tmux with its default sound board, its sound into a WAV
// file. During a timed test the user presses F7 ten times, F8 ten times, Alt+S three times and
// Alt+P twice, a few seconds apart; the recording must carry each change in its order: the
// FM tone at 796.5 Hz on both sides, 7.5 dB softer, as loud again, on the left only, on the
// right only, on both, and with the beat tones (149.3 Hz left, 145.3 Hz right) and without.
// Skips with the reason when tmux cannot be used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "pc/audio/keying_edges.h"
#include "tests/support/tmux_session.h"

namespace {

constexpr double kToneHz = 525 * 49716.0 / 32768;   // 800 Hz on the chip
constexpr double kBeatLeftHz = 787 * 49716.0 / 262144;
constexpr double kBeatRightHz = 766 * 49716.0 / 262144;

std::string why_not_run() {
    std::string why = tmux_problem();
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    return why;
}

// Amplitude of the sine at hz in x[from, from + n) (Hann window).
double amplitude(const std::vector<float>& x, size_t from, size_t n, double hz, int rate) {
    std::complex<double> sum = 0;
    double wsum = 0;
    for (size_t i = 0; i < n && from + i < x.size(); ++i) {
        double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
        sum += w * double(x[from + i]) * std::polar(1.0, -2 * M_PI * hz * double(i) / rate);
        wsum += w;
    }
    return 2 * std::abs(sum) / wsum;
}

// What the recording holds between two keys.
struct Heard {
    double left, right;  // the Morse tone's keyed level on each side (0 when it is not heard)
    bool beats;
};

double db(double r) { return 20 * std::log10(r); }

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::milliseconds(int(s * 1000))); }

}  // namespace

TEST(EndToEnd, SoundKeysDuringATestAreHeard) {
    std::string why = why_not_run();
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    TmuxSession t(80, 25, "cd @DIR@ && MORZ_AUDIO=wav:@DIR@/test.wav " + std::string(MORZ_BINARY));
    ASSERT_TRUE(t.wait_shows("F7,F8:Vol", 30)) << t.capture();
    t.keys("F1");
    ASSERT_TRUE(t.wait_shows("MOR trainer", 10)) << t.capture();
    t.keys("Enter");
    ASSERT_TRUE(t.wait_shows("Esc: Abort Trainer", 10)) << t.capture();
    // The moments of the keys, from the start of the test.
    auto enter = std::chrono::steady_clock::now();
    std::vector<double> marks{0};
    auto mark = [&] { marks.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - enter).count()); };
    const double hold = 3.5;
    sleep_s(hold);
    mark();
    t.keys_one_by_one("F7 F7 F7 F7 F7 F7 F7 F7 F7 F7", 20);
    sleep_s(hold);
    mark();
    t.keys_one_by_one("F8 F8 F8 F8 F8 F8 F8 F8 F8 F8", 20);
    sleep_s(hold);
    for (int i = 0; i < 3; ++i) {
        mark();
        t.keys("M-s");
        sleep_s(hold);
    }
    for (int i = 0; i < 2; ++i) {
        mark();
        t.keys("M-p");
        sleep_s(hold);
    }
    mark();
    // Esc aborts the test, then ends the finishing minute and the series.
    t.keys("Escape");
    ASSERT_TRUE(t.wait_shows("Tab:Cont Esc:Pause", 10)) << t.capture();
    t.keys("Escape");
    ASSERT_TRUE(t.wait_shows("Tab:Cont Esc:End", 10)) << t.capture();
    t.keys("Escape");
    ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("Tab:Cont") == std::string::npos; }, 10));
    t.keys("F1");
    ASSERT_TRUE(t.wait_shows("MOR trainer", 10));
    t.keys("F10");
    ASSERT_TRUE(t.wait_exit(20)) << t.capture();

    std::string wav = t.dir() + "/test.wav";
    int rate = 0;
    std::vector<float> left = pc::audio::read_wav_channel(wav.c_str(), 0, &rate);
    std::vector<float> right = pc::audio::read_wav_channel(wav.c_str(), 1, &rate);
    ASSERT_EQ(rate, 48000);
    ASSERT_EQ(left.size(), right.size());
    ASSERT_GT(left.size(), size_t(30 * rate));

    // The test's first tone in the recording stands for the moment Enter was pressed.
    size_t first = 0;
    while (first < left.size() && std::fabs(left[first]) < 0.01) ++first;
    ASSERT_LT(first, left.size());
    // Between two keys, leaving a second after the first and most of one before the next: the
    // tone's level on each side is the loudest 10 ms (a Morse element is longer), the beat
    // tones are there when both sides carry their own.
    const size_t slice = size_t(rate / 100);
    std::vector<Heard> heard;
    for (size_t i = 0; i + 1 < marks.size(); ++i) {
        size_t from = first + size_t((marks[i] + 1.0) * rate), to = first + size_t((marks[i + 1] - 0.8) * rate);
        ASSERT_LT(to, left.size());
        Heard h{0, 0, false};
        for (size_t at = from; at + slice <= to; at += slice / 2) {
            h.left = std::max(h.left, amplitude(left, at, slice, kToneHz, rate));
            h.right = std::max(h.right, amplitude(right, at, slice, kToneHz, rate));
        }
        h.beats = amplitude(left, from, to - from, kBeatLeftHz, rate) > 0.05 &&
                  amplitude(right, from, to - from, kBeatRightHz, rate) > 0.05;
        heard.push_back(h);
    }
    double full = heard[0].left;
    ASSERT_GT(full, 0.1);
    EXPECT_NEAR(db(full), -14, 1.5);  // the FM tone at level 10
    std::vector<std::string> order;
    for (const Heard& h : heard) {
        double l = db(h.left / full), r = db(h.right / full);
        std::string s = std::fabs(l) < 0.5 ? "L" : std::fabs(l + 7.5) < 0.5 ? "l" : l < -40 ? "-" : "?";
        s += std::fabs(r) < 0.5 ? "R" : std::fabs(r + 7.5) < 0.5 ? "r" : r < -40 ? "-" : "?";
        if (h.beats) s += "+beats";
        order.push_back(s);
    }
    // Both sides, 7.5 dB softer, as loud again, left only, right only, both, beat tones, none.
    const std::vector<std::string> want{"LR", "lr", "LR", "L-", "-R", "LR", "LR+beats", "LR"};
    EXPECT_EQ(order, want);
    if (order != want) std::system(("rm -rf /tmp/morz-e2e-keys-failed && cp -r " + t.dir() + " /tmp/morz-e2e-keys-failed").c_str());
}
