/*
 * Measures each keyed element by correlating it with a phasor at the pitch: key_down() sets up,
 * keyed_frame() fills windows, and key_up() folds their mean amplitude into the level. An element
 * too short for one full window leaves the level alone.
 */
#include "pc/band/tone_level.h"

#include <algorithm>
#include <cmath>

#include "pc/audio/audio_format.h"

namespace pc::band {

namespace {
constexpr int kSkipFrames = audio::kSampleRate * 2 / 1000;
constexpr double kMinWindowFrames = audio::kSampleRate * 1.0 / 1000;
constexpr double kFollow = 0.3;  // how far each element moves the estimate
}  // namespace

void ToneLevel::key_down(double pitch_hz) {
    double period = audio::kSampleRate / pitch_hz;
    // At 48000 frames a second, 1500 Hz has a period of 32 frames, so two periods make a 64-frame
    // window.
    double periods = std::ceil(kMinWindowFrames / period);
    window_ = std::max(1, int(std::lround(periods * period)));
    double w = 2 * M_PI * pitch_hz / audio::kSampleRate;
    sr_ = float(std::cos(w));
    si_ = float(std::sin(w));
    cr_ = 1;
    ci_ = 0;
    std::fill(acc_, acc_ + 4, 0.0f);
    skip_ = kSkipFrames;
    count_ = 0;
    sum_ = 0;
    windows_ = 0;
}

void ToneLevel::end_window() {
    double a = 2 * std::max(std::hypot(acc_[0], acc_[1]), std::hypot(acc_[2], acc_[3])) / window_;
    sum_ += a;
    ++windows_;
    std::fill(acc_, acc_ + 4, 0.0f);
    count_ = 0;
    float m = std::hypot(cr_, ci_);
    cr_ /= m;
    ci_ /= m;
}

void ToneLevel::key_up() {
    window_ = 0;
    if (windows_ == 0) return;
    double element = sum_ / windows_;
    windows_ = 0;
    if (element <= 0) return;
    // The first element replaces the starting level outright; later, 0.2 measured against 0.3
    // moves to 0.23.
    level_ = measured_ ? level_ + kFollow * (element - level_) : element;
    measured_ = true;
}

}  // namespace pc::band
