// The sound board's FM chips as a sound source: Nuked OPL3 (from libadplug) run at the chip's
// own rate of 49716 Hz, each register write applied at once (not through the emulator's write
// buffer) at the chip sample its frame position falls on, and the chip's output resampled to
// the stream's 48 kHz by a windowed-sinc filter. An OPL3 plays in stereo by its channels'
// output bits; one OPL2 plays on both sides; two OPL2 chips play one per side, as the two
// register arrays of one chip in OPL3 mode, each array routed to its own side.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/audio/audio_source.h"
#include "pc/devices/sound_card.h"

namespace pc::audio {

class FmSource : public AudioSource {
public:
    static constexpr int kChipRate = 49716;
    // Chip output (16-bit units) to the stream: one operator at total level 10 (7.5 dB down)
    // peaks about 14 dB below full scale, and two operators at full level on one side, the
    // tone and a beat tone, stay below it.
    static constexpr double kGain = 3.9 / 32768.0;
    // Taps either side of the resampling filter, in chip samples.
    static constexpr int kHalfTaps = 24;

    explicit FmSource(FmChips chips);
    ~FmSource() override;

    bool accepts(uint16_t port) const override { return is_fm_bus_port(port); }
    void write(uint16_t port, uint8_t value, double frame) override;
    void render(int64_t first_frame, int n, float* stereo) override;
    int lookahead_frames() const override { return kHalfTaps + 2; }
    bool silent() const override;
    // Chip samples the emulator has generated; a chip at rest is not run.
    int64_t chip_samples_run() const { return chip_samples_run_; }

private:
    struct Chip;
    void generate_to(int64_t chip_sample);  // every chip sample before this one
    void write_register(uint16_t bank_reg, uint8_t value);
    void set_level(uint8_t fm_level);
    bool at_rest() const;

    FmChips chips_;
    std::unique_ptr<Chip> chip_;
    // Chip samples from buffer_start_ on, scaled to the stream, one array per side.
    static constexpr int kBuffer = 1 << 14;  // to begin with
    std::vector<float> left_, right_;
    int64_t buffer_start_ = -2 * kHalfTaps;  // the filter reads silence before the first sample
    int64_t generated_ = 0;                  // chip samples generated
    int64_t needed_from_ = -2 * kHalfTaps;   // the oldest sample a later block reads
    int64_t last_write_ = 0;                 // chip sample of the latest write
    float gain_[2] = {0, 0};
    bool written_ = false;                   // a register has been written since the reset
    bool pending_ = false;                   // a write the chip has not run since
    int64_t zeros_from_ = -2 * kHalfTaps;    // samples from here to generated_ are all zero
    int64_t chip_samples_run_ = 0;
};

}  // namespace pc::audio
