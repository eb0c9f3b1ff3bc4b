#include "pc/audio/speaker_source.h"

#include <algorithm>
#include <cmath>

#include "pc/audio/audio_format.h"
#include "pc/audio/band_limited_step.h"
#include "pc/devices/pit.h"

namespace pc::audio {

namespace {
constexpr double kPitHz = double(kPitInputHz);
constexpr double kFramesPerClock = kSampleRate / kPitHz;
// Below this count the square wave lies above the audio band: only its mean is heard.
constexpr uint32_t kLowestAudibleCount = uint32_t(2 * kPitHz / kSampleRate) + 1;
constexpr int kH = BandLimitedStep::kHalfWidth;
}  // namespace

SpeakerSource::SpeakerSource() : ring_(kRingFrames, 0.0) {
    // The step's table is built now, on the machine's thread: built by the first render that
    // sounds, it took that render about 10 ms, and a device that renders just in time lost the
    // block.
    BandLimitedStep::get();
}

int SpeakerSource::lookahead_frames() const { return kH + 2; }

double SpeakerSource::level() const {
    if (!data_) return 0;
    if (counting_ && mode_ == 3 && reload_ < kLowestAudibleCount) {
        // Odd counts are high one clock longer than low.
        return (reload_ & 1) ? 1.0 / reload_ : 0.0;
    }
    return out_ ? 1.0 : -1.0;
}

double SpeakerSource::half_frames(bool high) const {
    uint32_t n = reload_;
    uint32_t clocks = (n & 1) == 0 ? n / 2 : (high ? (n + 1) / 2 : (n - 1) / 2);
    return clocks * kFramesPerClock;
}

void SpeakerSource::add_step(double frame, double delta) {
    double k = std::floor(frame);
    int phase = int(std::lround((frame - k) * BandLimitedStep::kPhases));
    if (phase == BandLimitedStep::kPhases) {
        phase = 0;
        k += 1;
    }
    const double* d = BandLimitedStep::get().deltas(phase);
    int64_t first = int64_t(k) - kH;
    for (int i = 0; i < BandLimitedStep::kTaps; ++i) {
        int64_t idx = std::max(first + i, out_frame_);  // a late step lands on the next frame out
        ring_[size_t(idx) & (kRingFrames - 1)] += delta * d[i];
    }
    last_step_ = std::max(last_step_, frame);
}

void SpeakerSource::set_level_at(double frame, double before) {
    double after = level();
    if (after != before) add_step(frame, after - before);
}

void SpeakerSource::start_counting(double frame) {
    double before = level();
    counting_ = true;
    out_ = true;
    next_edge_ = frame + half_frames(true);
    set_level_at(frame, before);
}

void SpeakerSource::advance(double frame) {
    while (counting_ && gate_ && mode_ == 3 && next_edge_ < frame) {
        if (reload_ < kLowestAudibleCount && !pending_reload_) break;
        double edge = next_edge_;
        double before = level();
        if (pending_reload_) {
            pending_reload_ = false;
            reload_ = count_ == 0 ? 65536u : count_;
        }
        out_ = !out_;
        set_level_at(edge, before);
        if (reload_ < kLowestAudibleCount) {
            next_edge_ = frame;  // no edges of its own in the audio band
            break;
        }
        next_edge_ = edge + half_frames(out_);
    }
    generated_ = std::max(generated_, frame);
}

void SpeakerSource::write(uint16_t port, uint8_t value, double frame) {
    frame = std::max(frame, generated_);
    advance(frame);
    double before = level();
    switch (port) {
    case 0x61: {
        bool gate = (value & 1) != 0;
        data_ = (value & 2) != 0;
        if (gate && !gate_) {
            gate_ = true;
            if (loaded_) {
                set_level_at(frame, before);
                start_counting(frame);
                return;
            }
        } else if (!gate && gate_) {
            gate_ = false;
            counting_ = false;
            out_ = true;  // a low gate holds the output high in mode 3
        }
        break;
    }
    case 0x43: {
        if ((value >> 6) != 2) return;
        int access = (value >> 4) & 3;
        if (access == 0) return;  // counter latch: no change to the output
        access_ = access;
        mode_ = (value >> 1) & 7;
        if (mode_ > 5) mode_ -= 4;
        write_high_ = access == 2;
        loaded_ = false;
        counting_ = false;
        pending_reload_ = false;
        out_ = true;
        break;
    }
    case 0x42: {
        bool complete = true;
        if (access_ == 1) {
            count_ = value;
        } else if (access_ == 2) {
            count_ = uint16_t(value << 8);
        } else if (!write_high_) {
            count_ = uint16_t((count_ & 0xFF00) | value);
            write_high_ = true;
            complete = false;
        } else {
            count_ = uint16_t((count_ & 0x00FF) | (value << 8));
            write_high_ = false;
        }
        if (!complete) break;
        if (!loaded_) {
            loaded_ = true;
            reload_ = count_ == 0 ? 65536u : count_;
            if (gate_) {
                set_level_at(frame, before);
                start_counting(frame);
                return;
            }
        } else if (counting_) {
            pending_reload_ = true;  // mode 3 takes a new count at the end of the half period
        } else {
            reload_ = count_ == 0 ? 65536u : count_;
        }
        break;
    }
    default:
        return;
    }
    set_level_at(frame, before);
}

void SpeakerSource::render(int64_t first_frame, int n, float* stereo) {
    if (first_frame > out_frame_) {  // frames skipped: their deltas still count
        for (int64_t f = out_frame_; f < first_frame; ++f) {
            double& d = ring_[size_t(f) & (kRingFrames - 1)];
            integral_ += d;
            d = 0;
        }
        out_frame_ = first_frame;
    }
    advance(double(first_frame + n + kH + 1));
    // From this frame on every delta of the latest step has been summed: the sum is then the
    // level itself, and no rounding can pile up.
    int64_t settled = int64_t(std::floor(last_step_)) + kH + 2;
    if (out_frame_ > settled && level() == 0) {
        // Silent all through the block: nothing to add. A step's deltas reach no further than
        // the settled frame, which the loop below has cleared, so the ring holds none for these
        // frames and is left untouched (its lines are cold by the time the output comes round).
        integral_ = 0;
        out_frame_ += n;
        return;
    }
    for (int j = 0; j < n; ++j) {
        int64_t f = out_frame_ + j;
        double& d = ring_[size_t(f) & (kRingFrames - 1)];
        integral_ += d;
        d = 0;
        if (f >= settled) integral_ = level();
        float v = float(integral_ * kAmplitude);
        stereo[2 * j] += v;
        stereo[2 * j + 1] += v;
    }
    out_frame_ += n;
}

bool SpeakerSource::silent() const {
    return level() == 0 && out_frame_ > int64_t(std::floor(last_step_)) + kH + 2;
}

}  // namespace pc::audio
