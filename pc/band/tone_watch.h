// The trainer's own tone as its port writes show it: whether it sounds, its pitch and the
// speed of its keying. The trainer keys its tone on the PC speaker (counter 2's divisor, gated
// by bits 0 and 1 of port 61h) or on the first channel of the FM chip (F-number and block in
// registers A0h and B0h, key-on in bit 5 of B0h), on either register array; the beat tones on
// the other channels are not its tone.
#pragma once
#include <cstdint>

namespace pc::band {

class ToneWatch {
public:
    enum class Change { none, key_down, key_up };

    // A port write (the machine's ports and the FM bus) at a frame; frames never go backwards.
    Change write(uint16_t port, uint8_t value, int64_t frame);

    bool keyed() const { return speaker_keyed_ || fm_keyed_[0] || fm_keyed_[1]; }
    // The pitch of the source keyed last (before any key, of the source whose pitch was set
    // last; 800 Hz before that).
    double pitch_hz() const;
    // Characters a minute, from the shortest of the latest keying intervals: a dot and the gap
    // inside a character both last 6 ticks of 1/speed seconds. 200 until the tone has keyed.
    double speed_cpm() const { return speed_cpm_; }

private:
    enum class Source { none, speaker, fm };
    void edge(int64_t frame);

    // Counter 2 of the timer: its access mode and the count written.
    int access_ = 3;
    bool low_next_ = true;
    uint8_t low_ = 0;
    uint32_t divisor_ = 0;  // 0: none written
    bool speaker_keyed_ = false;
    // Channel 0 of each FM register array.
    uint16_t fnum_[2] = {0, 0};
    int block_[2] = {0, 0};
    bool fm_pitch_set_[2] = {false, false};
    bool fm_keyed_[2] = {false, false};
    Source source_ = Source::none;
    int fm_bank_ = 0;  // the array keyed or set last

    static constexpr int kIntervals = 16;
    int64_t intervals_[kIntervals] = {};
    int interval_count_ = 0;
    int next_interval_ = 0;
    int64_t last_edge_ = -1;
    double speed_cpm_ = 200;
};

}  // namespace pc::band
