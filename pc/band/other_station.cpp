#include "pc/band/other_station.h"

#include <algorithm>
#include <cmath>

#include "common/morse_code.h"

namespace pc::band {

namespace {
constexpr double kFirstWaitMax = 4;   // seconds before the first call, at most
constexpr double kPauseMin = 0.5;     // between two transmissions, at least
constexpr double kPauseMean = 2.5;    // and the mean beyond that
}  // namespace

OtherStation::OtherStation(Voice voice, const StationTexts& texts, BandRandom random, double sample_rate)
    : voice_(std::move(voice)), texts_(texts), random_(random), rate_(sample_rate) {
    retune(voice_.offset_hz);
    // Room for the longest transmission: nothing is allocated while the stream runs.
    text_.reserve(64);
    segments_.reserve(512);
    rot_ = std::polar(1.0f, float(random_.uniform(0, 2 * M_PI)));
    on_ = false;
    length_ = left_ = random_.uniform(0, kFirstWaitMax) * rate_;
}

void OtherStation::begin_transmission(double trainer_cpm) {
    double cpm = std::clamp(trainer_cpm * voice_.speed_factor, 20.0, 3000.0);
    unit_ = 6.0 / cpm * rate_;  // a dot: 6 ticks of 1/speed seconds
    rise_ = std::clamp(0.2 * unit_, 0.0005 * rate_, 0.005 * rate_);
    segments_.clear();
    next_ = 0;
    segments_.push_back({false, 1});  // a lead-in, so that the first element's edge rises whole
    texts_.transmission(random_, voice_.call, text_);
    for (size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == ' ') {
            if (segments_.size() > 1) segments_.back().second = 7;
            continue;
        }
        uint8_t p = morse_code::pattern_of(text_[i]);
        if (p == 0 || p == morse_code::kWordSpace) continue;
        int n = morse_code::element_count(p);
        for (int e = 0; e < n; ++e) {
            segments_.push_back({true, morse_code::is_dash(p, e) ? 3 : 1});
            segments_.push_back({false, e + 1 < n ? 1 : 3});
        }
    }
}

void OtherStation::next_segment(double trainer_cpm) {
    previous_on_ = on_;
    if (next_ >= segments_.size()) {
        if (on_ || !segments_.empty()) {
            // The transmission has ended: a pause, then the next.
            segments_.clear();
            next_ = 0;
            on_ = next_on_ = false;
            length_ = (kPauseMin + random_.exponential(kPauseMean)) * rate_;
            left_ += length_;
            return;
        }
        begin_transmission(trainer_cpm);
        if (segments_.empty()) {
            length_ = rate_;
            left_ += length_;
            return;
        }
    }
    auto [on, units] = segments_[next_++];
    on_ = on;
    next_on_ = next_ < segments_.size() && segments_[next_].first;
    length_ = units * unit_;
    left_ += length_;
}

}  // namespace pc::band
