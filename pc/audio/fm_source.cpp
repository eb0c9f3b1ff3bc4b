#include "pc/audio/fm_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <adplug/woodyopl.h>

namespace pc::audio {

namespace {
// The emulator keeps its tables, its rate and its scratch buffers in globals shared by every
// chip: one call into it at a time.
std::mutex& library_lock() {
    static std::mutex m;
    return m;
}

// The emulator's generate call is run in pieces of at most this many samples, so that a chip
// whose envelopes have ended stops soon after.
constexpr int kPiece = 256;
}  // namespace

struct FmSource::Chip {
    OPLChipClass opl;
};

FmSource::FmSource(FmChips chips) : chips_(chips), chip_(std::make_unique<Chip>()), buffer_(2 * 4096, 0.0f) {
    std::lock_guard<std::mutex> lock(library_lock());
    chip_->opl.adlib_init(kChipRate, 2, 2);
    // Two OPL2 chips are the two arrays of one chip in OPL3 mode, routed one per side.
    if (chips_ == FmChips::dual_opl2) {
        chip_->opl.adlib_write(0x105, 0x01);
        for (int reg = 0xC0; reg <= 0xC8; ++reg) {
            chip_->opl.adlib_write(Bitu(reg), 0x10);
            chip_->opl.adlib_write(Bitu(0x100 | reg), 0x20);
        }
    }
    // A card without a mixer plays its FM chip at full level.
    set_level(chips_ == FmChips::opl2 ? 0xFF : kFmLevelAtReset);
}

FmSource::~FmSource() = default;

void FmSource::set_level(uint8_t fm_level) {
    // Mixer register 26h: left side in the high nibble, right in the low; 4 dB a step.
    for (int side = 0; side < 2; ++side) {
        int nibble = side == 0 ? fm_level >> 4 : fm_level & 0x0F;
        gain_[side] = float(kGain * std::pow(10.0, -4.0 * (15 - nibble) / 20.0));
    }
}

void FmSource::write_register(uint16_t bank_reg, uint8_t value) {
    pending_ = true;
    std::lock_guard<std::mutex> lock(library_lock());
    if (chips_ != FmChips::dual_opl2) {
        chip_->opl.adlib_write(bank_reg, value);
        return;
    }
    // An OPL2's register on its array: its output bits to its own side, its four waveforms.
    // The right chip's registers below 20h and BDh (timers, note select, rhythm) are not played.
    int bank = bank_reg >> 8;
    int reg = bank_reg & 0xFF;
    if (reg < 0x20 || reg == 0xBD) {
        if (bank == 0) chip_->opl.adlib_write(Bitu(reg), value);
        return;
    }
    if (reg >= 0xC0 && reg <= 0xC8) value = uint8_t((value & 0x0F) | (bank == 0 ? 0x10 : 0x20));
    if (reg >= 0xE0 && reg <= 0xF5) value &= 0x03;
    chip_->opl.adlib_write(bank_reg, value);
}

void FmSource::write(uint16_t port, uint8_t value, double frame) {
    // Before the first frame at or after the write's position.
    generate_to(int64_t(std::ceil(frame - 1e-9)));
    if (port == kFmLevel) {
        set_level(value);
    } else {
        write_register(uint16_t(port - kFmRegister), value);
        written_ = true;
    }
}

void FmSource::generate_to(int64_t frame) {
    while (generated_ < frame) {
        int64_t n = frame - generated_;
        bool rest = at_rest();
        if (!rest) n = std::min<int64_t>(n, kPiece);
        // Room for n more frames: the frames still held move to the front, the buffer grows
        // when they fill half of it.
        size_t held = size_t(generated_ - buffer_start_);
        if (2 * (head_ + held + size_t(n)) > buffer_.size()) {
            std::memmove(buffer_.data(), buffer_.data() + 2 * head_, 2 * held * sizeof(float));
            head_ = 0;
            size_t need = 2 * (held + size_t(n));
            if (need > buffer_.size() / 2) buffer_.resize(std::max(2 * need, buffer_.size()));
        }
        float* out = buffer_.data() + 2 * (head_ + held);
        if (rest) {
            // Its output stays zero until the next write: the chip is left as it stands.
            std::fill(out, out + 2 * n, 0.0f);
        } else {
            int16_t s[2 * kPiece];
            {
                std::lock_guard<std::mutex> lock(library_lock());
                chip_->opl.adlib_getsample(s, Bits(n));
            }
            for (int64_t i = 0; i < n; ++i) {
                out[2 * i] = float(s[2 * i]) * gain_[0];
                out[2 * i + 1] = float(s[2 * i + 1]) * gain_[1];
                if (s[2 * i] != 0 || s[2 * i + 1] != 0) sound_end_ = generated_ + i + 1;
            }
            chip_samples_run_ += n;
            pending_ = false;
        }
        generated_ += n;
    }
}

void FmSource::render(int64_t first_frame, int n, float* stereo) {
    int64_t end = first_frame + n;
    generate_to(end);
    // Frames before the block (none when blocks follow each other) are dropped unheard.
    int64_t from = std::max(first_frame, buffer_start_);
    const float* in = buffer_.data() + 2 * (head_ + size_t(from - buffer_start_));
    float* out = stereo + 2 * (from - first_frame);
    for (int64_t f = from; f < std::min(end, sound_end_); ++f, in += 2, out += 2) {
        out[0] += in[0];
        out[1] += in[1];
    }
    head_ += size_t(std::max<int64_t>(end - buffer_start_, 0));
    buffer_start_ = std::max(buffer_start_, end);
    if (buffer_start_ == generated_) head_ = 0;
}

bool FmSource::envelopes_ended() const {
    // Every key up and every envelope at its end; the second array's operators play only in
    // OPL3 mode.
    const OPLChipClass& opl = chip_->opl;
    int operators = (opl.adlibreg[0x105] & 1) ? MAXOPERATORS : MAXOPERATORS / 2;
    for (int i = 0; i < operators; ++i)
        if (opl.op[i].op_state != OF_TYPE_OFF || opl.op[i].act_state != OP_ACT_OFF) return false;
    return true;
}

bool FmSource::at_rest() const {
    // A chip nobody has written to since its reset is silent; so is one that has run since its
    // latest write with every key up and every envelope at its end.
    if (!written_) return true;
    if (pending_) return false;
    return envelopes_ended();
}

bool FmSource::silent() const {
    // An operator whose envelope has ended puts out nothing at all; silence is every envelope
    // at its end and no sound left among the frames generated ahead.
    return envelopes_ended() && sound_end_ <= buffer_start_;
}

}  // namespace pc::audio
