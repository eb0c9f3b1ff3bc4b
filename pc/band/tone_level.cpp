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
    double periods = std::ceil(kMinWindowFrames / period);
    window_ = std::max(1, int(std::lround(periods * period)));
    double w = 2 * M_PI * pitch_hz / audio::kSampleRate;
    step_ = std::polar(1.0f, float(w));
    rot_ = {1, 0};
    acc_[0] = acc_[1] = {0, 0};
    skip_ = kSkipFrames;
    count_ = 0;
    sum_ = 0;
    windows_ = 0;
}

void ToneLevel::end_window() {
    double a = 2 * std::max(std::abs(acc_[0]), std::abs(acc_[1])) / window_;
    sum_ += a;
    ++windows_;
    acc_[0] = acc_[1] = {0, 0};
    count_ = 0;
    rot_ /= std::abs(rot_);
}

void ToneLevel::key_up() {
    window_ = 0;
    if (windows_ == 0) return;
    double element = sum_ / windows_;
    windows_ = 0;
    if (element <= 0) return;
    level_ = measured_ ? level_ + kFollow * (element - level_) : element;
    measured_ = true;
}

}  // namespace pc::band
