/*
 * Turns port writes into the trainer's key state, pitch and keying speed. Each write updates the
 * speaker or FM state, and the key state is compared before and after. Only a change between
 * silent and sounding reaches edge(), which times it against the previous one and works out the
 * speed. The pitch is computed on request from the registers of the source in source_.
 */
#include "pc/band/tone_watch.h"

#include <algorithm>

#include "pc/audio/audio_format.h"
#include "pc/devices/pit.h"
#include "pc/devices/sound_card.h"

namespace pc::band {

namespace {
constexpr double kFmChipHz = 49716;     // the OPL's own sample rate, which its pitches follow
constexpr int64_t kLongestInterval = audio::kSampleRate;  // longer ones are pauses, not keying
}  // namespace

ToneWatch::Change ToneWatch::write(uint16_t port, uint8_t value, int64_t frame) {
    bool was = keyed();
    if (port == 0x43) {
        if ((value >> 6) == 2 && ((value >> 4) & 3) != 0) {
            access_ = (value >> 4) & 3;
            low_next_ = true;
        }
    } else if (port == 0x42) {
        if (access_ == 1) {
            divisor_ = value ? value : 65536;
        } else if (access_ == 2) {
            divisor_ = value ? uint32_t(value) << 8 : 65536;
        } else if (low_next_) {
            low_ = value;
            low_next_ = false;
        } else {
            // The divisor changes only with the high byte, so a half-written count never shows:
            // D3h then 05h gives 1491, about 800 Hz.
            uint32_t d = low_ | uint32_t(value) << 8;
            divisor_ = d ? d : 65536;
            low_next_ = true;
        }
        if (source_ == Source::none) source_ = Source::speaker;
    } else if (port == 0x61) {
        bool on = (value & 3) == 3;
        // Only a rising edge claims the pitch; writing both bits again while they are set leaves
        // source_ alone.
        if (on && !speaker_keyed_) source_ = Source::speaker;
        speaker_keyed_ = on;
    } else if (port >= kFmRegister && port < kFmLevel) {
        int bank = (port >> 8) & 1;
        int reg = port & 0xFF;
        if (reg == 0xA0) {
            fnum_[bank] = uint16_t((fnum_[bank] & 0x300) | value);
        } else if (reg == 0xB0) {
            fnum_[bank] = uint16_t((fnum_[bank] & 0xFF) | (value & 3) << 8);
            block_[bank] = (value >> 2) & 7;
            bool on = value & 0x20;
            if (on && !fm_keyed_[bank]) source_ = Source::fm;
            fm_keyed_[bank] = on;
        }
        if (reg == 0xA0 || reg == 0xB0) {
            fm_pitch_set_[bank] = true;
            fm_bank_ = bank;
            if (source_ == Source::none) source_ = Source::fm;
        }
    }
    if (keyed() == was) return Change::none;
    edge(frame);
    return keyed() ? Change::key_down : Change::key_up;
}

void ToneWatch::edge(int64_t frame) {
    if (last_edge_ >= 0) {
        int64_t d = frame - last_edge_;
        if (d > 0 && d < kLongestInterval) {
            intervals_[next_interval_] = d;
            next_interval_ = (next_interval_ + 1) % kIntervals;
            interval_count_ = std::min(interval_count_ + 1, kIntervals);
            // A short interval counts until newer ones overwrite it, so slower keying may take 16
            // more to show. A dot of 0.05 s gives 6 / 0.05 = 120.
            int64_t dot = *std::min_element(intervals_, intervals_ + interval_count_);
            speed_cpm_ = 6.0 * audio::kSampleRate / double(dot);
        }
    }
    last_edge_ = frame;
}

double ToneWatch::pitch_hz() const {
    if (source_ == Source::speaker && divisor_) return double(kPitInputHz) / divisor_;
    // F-number 580 in block 4 gives 580 * 49716 / 65536, about 440 Hz.
    if (source_ == Source::fm && fm_pitch_set_[fm_bank_] && fnum_[fm_bank_])
        return fnum_[fm_bank_] * kFmChipHz / double(1 << (20 - block_[fm_bank_]));
    return 800;
}


}  // namespace pc::band
