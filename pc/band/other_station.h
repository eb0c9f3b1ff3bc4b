// Another station on the band (QRM): its own carrier offset from the trainer's tone, its own
// level and its own speed relative to the trainer's, keyed by a Morse generator of its own
// from the Morse code the trainer uses, with raised-cosine edges. It calls and falls silent at
// random. Made at the receiver's baseband rate, at unit amplitude.
#pragma once
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/band/band_random.h"
#include "pc/band/station_texts.h"

namespace pc::band {

class OtherStation {
public:
    struct Voice {
        double offset_hz;     // from the trainer's tone
        double level_db;      // against the trainer's tone
        double speed_factor;  // against the trainer's speed
        std::string call;
    };

    OtherStation(Voice voice, const StationTexts& texts, BandRandom random, double sample_rate);
    const Voice& voice() const { return voice_; }
    // The carrier's place at baseband, from the receiver's centre.
    void retune(double baseband_hz) { step_ = std::polar(1.0f, float(2 * M_PI * baseband_hz / rate_)); }

    // The next sample, with the trainer sending at trainer_cpm (read when a transmission begins).
    std::complex<float> next(double trainer_cpm) {
        if (left_ <= 0) next_segment(trainer_cpm);
        left_ -= 1;
        rot_ *= step_;
        if (++since_norm_ == 4096) {
            rot_ /= std::abs(rot_);
            since_norm_ = 0;
        }
        // Raised-cosine edges centred on the element's ends: half up at its start, half down at
        // its end, reaching half the edge into the gaps on either side.
        double t = length_ - left_, half = rise_ / 2, x;
        if (on_) {
            x = (std::min(t, left_) + half) / rise_;
        } else {
            x = 0;
            if (previous_on_ && t < half) x = (half - t) / rise_;
            if (next_on_ && left_ < half) x = std::max(x, (half - left_) / rise_);
            if (x <= 0) return 0;
        }
        if (x >= 1) return rot_;
        return rot_ * float(0.5 - 0.5 * std::cos(M_PI * x));
    }

private:
    void next_segment(double trainer_cpm);
    void begin_transmission(double trainer_cpm);

    Voice voice_;
    const StationTexts& texts_;
    BandRandom random_;
    double rate_;
    std::complex<float> rot_{1, 0}, step_{1, 0};
    int since_norm_ = 0;
    // The keying: segments of (on, length in units), the unit and the edges in samples.
    std::string text_;
    std::vector<std::pair<bool, int>> segments_;
    size_t next_ = 0;
    double unit_ = 1, rise_ = 1;
    bool on_ = false, previous_on_ = false, next_on_ = false;
    double length_ = 0, left_ = 0;
};

}  // namespace pc::band
