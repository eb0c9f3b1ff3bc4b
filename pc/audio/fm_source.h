// The sound board's FM chips as a sound source: libadplug's OPL3 emulator (the one its
// CWemuopl plays) run directly at the stream's 48 kHz in stereo, each register write applied at
// once, before the first frame at or after its position. An OPL3 plays in stereo by its
// channels' output bits; one OPL2 plays on both sides; two OPL2 chips play one per side, as the
// two register arrays of one chip in OPL3 mode, each array routed to its own side.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/audio/audio_format.h"
#include "pc/audio/audio_source.h"
#include "pc/devices/sound_card.h"

namespace pc::audio {

class FmSource : public AudioSource {
public:
    // The chip's samples are the stream's frames.
    static constexpr int kChipRate = kSampleRate;
    // Chip output (16-bit units) to the stream: one operator at total level 10 (7.5 dB down)
    // peaks about 14 dB below full scale, and two operators at full level on one side, the
    // tone and a beat tone, stay below it.
    static constexpr double kGain = 3.894 / 32768.0;

    explicit FmSource(FmChips chips);
    ~FmSource() override;

    bool accepts(uint16_t port) const override { return is_fm_bus_port(port); }
    void write(uint16_t port, uint8_t value, double frame) override;
    void render(int64_t first_frame, int n, float* stereo) override;
    int lookahead_frames() const override { return 0; }
    bool silent() const override;
    // Chip samples the emulator has generated; a chip at rest is not run.
    int64_t chip_samples_run() const { return chip_samples_run_; }

private:
    struct Chip;
    void generate_to(int64_t frame);  // every frame before this one
    void write_register(uint16_t bank_reg, uint8_t value);
    void set_level(uint8_t fm_level);
    bool envelopes_ended() const;
    bool at_rest() const;

    FmChips chips_;
    std::unique_ptr<Chip> chip_;
    // Frames from buffer_start_ to generated_, scaled to the stream, interleaved stereo, from
    // buffer_[2 * head_] on. Writes ahead of the stream are generated up to their frame.
    std::vector<float> buffer_;
    size_t head_ = 0;
    int64_t buffer_start_ = 0;
    int64_t generated_ = 0;
    int64_t sound_end_ = 0;  // one past the latest frame generated that is not zero
    float gain_[2] = {0, 0};
    bool written_ = false;   // a register has been written since the reset
    bool pending_ = false;   // a write the chip has not run since
    int64_t chip_samples_run_ = 0;
};

}  // namespace pc::audio
