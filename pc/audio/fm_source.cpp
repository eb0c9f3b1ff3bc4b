#include "pc/audio/fm_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <adplug/nukedopl.h>
}

namespace pc::audio {

namespace {
// 49716 / 48000 = 4143 / 4000: output frame m lies at chip position m * 4143 / 4000, at one of
// 4000 phases between two chip samples.
constexpr int64_t kStep = 4143;
constexpr int64_t kPhases = 4000;
constexpr int kTaps = 2 * FmSource::kHalfTaps;
constexpr double kCutoffHz = 20500;  // passband to 17.5 kHz, stopband from 23.5 kHz
constexpr double kBeta = 9.0;        // Kaiser window: about 90 dB down in the stopband

double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// One row of taps per phase, each row summing to 1; taps i = 0 .. kTaps-1 weigh chip samples
// base - kHalfTaps + 1 + i, base the chip sample at or before the frame's position.
const std::vector<float>& filter_table() {
    static const std::vector<float> table = [] {
        std::vector<float> t(size_t(kPhases * kTaps));
        const double fc = kCutoffHz / FmSource::kChipRate;
        const double h = FmSource::kHalfTaps;
        for (int64_t p = 0; p < kPhases; ++p) {
            double frac = double(p) / kPhases;
            double row[kTaps];
            double sum = 0;
            for (int i = 0; i < kTaps; ++i) {
                double x = frac + h - 1 - i;  // distance from the tap to the frame's position
                double s = x == 0 ? 1.0 : std::sin(M_PI * 2 * fc * x) / (M_PI * 2 * fc * x);
                double r = x / h;
                double w = std::fabs(r) >= 1 ? 0.0 : bessel_i0(kBeta * std::sqrt(1 - r * r)) / bessel_i0(kBeta);
                row[i] = 2 * fc * s * w;
                sum += row[i];
            }
            for (int i = 0; i < kTaps; ++i) t[size_t(p * kTaps + i)] = float(row[i] / sum);
        }
        return t;
    }();
    return table;
}

int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

struct FmSource::Chip {
    opl3_chip opl;
};

FmSource::FmSource(FmChips chips)
    : chips_(chips), chip_(std::make_unique<Chip>()), left_(kBuffer, 0.0f), right_(kBuffer, 0.0f) {
    filter_table();
    OPL3_Reset(&chip_->opl, kChipRate);
    // Two OPL2 chips are the two arrays of one chip in OPL3 mode, routed one per side.
    if (chips_ == FmChips::dual_opl2) OPL3_WriteReg(&chip_->opl, 0x105, 0x01);
    for (int reg = 0xC0; reg <= 0xC8; ++reg) {
        if (chips_ != FmChips::dual_opl2) break;
        OPL3_WriteReg(&chip_->opl, uint16_t(reg), 0x10);
        OPL3_WriteReg(&chip_->opl, uint16_t(0x100 | reg), 0x20);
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
    if (chips_ != FmChips::dual_opl2) {
        OPL3_WriteReg(&chip_->opl, bank_reg, value);
        return;
    }
    // An OPL2's register on its array: its output bits to its own side, its four waveforms.
    // The right chip's registers below 20h and BDh (timers, note select, rhythm) are not played.
    int bank = bank_reg >> 8;
    int reg = bank_reg & 0xFF;
    if (reg < 0x20 || reg == 0xBD) {
        if (bank == 0) OPL3_WriteReg(&chip_->opl, uint16_t(reg), value);
        return;
    }
    if (reg >= 0xC0 && reg <= 0xC8) value = uint8_t((value & 0x0F) | (bank == 0 ? 0x10 : 0x20));
    if (reg >= 0xE0 && reg <= 0xF5) value &= 0x03;
    OPL3_WriteReg(&chip_->opl, bank_reg, value);
}

void FmSource::write(uint16_t port, uint8_t value, double frame) {
    int64_t at = int64_t(std::ceil(frame * double(kStep) / double(kPhases) - 1e-9));
    generate_to(at);
    last_write_ = std::max(last_write_, generated_);
    if (port == kFmLevel) {
        set_level(value);
    } else {
        write_register(uint16_t(port - kFmRegister), value);
        written_ = true;
    }
}

void FmSource::generate_to(int64_t chip_sample) {
    while (generated_ < chip_sample) {
        int64_t used = generated_ - buffer_start_;
        int64_t capacity = int64_t(left_.size());
        if (used == capacity) {
            // Keep what later blocks still read at the front; grow when all of it is needed.
            int64_t keep_from = std::min(needed_from_, generated_) - buffer_start_;
            std::memmove(left_.data(), left_.data() + keep_from, size_t(used - keep_from) * sizeof(float));
            std::memmove(right_.data(), right_.data() + keep_from, size_t(used - keep_from) * sizeof(float));
            buffer_start_ += keep_from;
            used -= keep_from;
            if (used * 2 > capacity) {
                capacity *= 2;
                left_.resize(size_t(capacity));
                right_.resize(size_t(capacity));
            }
        }
        int64_t n = std::min<int64_t>(chip_sample - generated_, capacity - used);
        float* l = left_.data() + used;
        float* r = right_.data() + used;
        if (at_rest()) {
            // Its output would stay at the chip's -0 until the next write: zeros, the chip
            // left as it stands (its timers' phase at that write is as arbitrary as ever).
            std::fill(l, l + n, 0.0f);
            std::fill(r, r + n, 0.0f);
        } else {
            n = std::min<int64_t>(n, 256);  // look again for rest now and then
            for (int64_t i = 0; i < n; ++i) {
                int16_t s[2];
                OPL3_Generate(&chip_->opl, s);
                l[i] = float(s[0]) * gain_[0];
                r[i] = float(s[1]) * gain_[1];
            }
            chip_samples_run_ += n;
            pending_ = false;
            zeros_from_ = generated_ + n;
        }
        generated_ += n;
    }
}

void FmSource::render(int64_t first_frame, int n, float* stereo) {
    const float* table = filter_table().data();
    constexpr int kBlock = 1024;
    for (int done = 0; done < n;) {
        int m = std::min(kBlock, n - done);
        int64_t first = first_frame + done;
        int64_t last_base = floor_div((first + m - 1) * kStep, kPhases);
        needed_from_ = std::min(needed_from_, floor_div(first * kStep, kPhases) - kHalfTaps + 1);
        generate_to(last_base + kHalfTaps + 1);
        // Every tap of the block on zeros: it adds nothing.
        bool zeros = floor_div(first * kStep, kPhases) - kHalfTaps + 1 >= zeros_from_;
        for (int j = 0; j < m && !zeros; ++j) {
            int64_t pos = (first + j) * kStep;
            int64_t base = floor_div(pos, kPhases);
            int64_t phase = pos - base * kPhases;
            const float* c = table + phase * kTaps;
            int64_t at = base - kHalfTaps + 1 - buffer_start_;
            const float* l = left_.data() + at;
            const float* r = right_.data() + at;
            float sl = 0, sr = 0;
            for (int i = 0; i < kTaps; ++i) {
                sl += c[i] * l[i];
                sr += c[i] * r[i];
            }
            stereo[2 * size_t(done + j)] += sl;
            stereo[2 * size_t(done + j) + 1] += sr;
        }
        done += m;
        needed_from_ = floor_div((first + m) * kStep, kPhases) - kHalfTaps + 1;
    }
}

bool FmSource::at_rest() const {
    // A chip nobody has written to since its reset is silent; so is one that has run since its
    // latest write with every key up and every envelope at its end.
    if (!written_) return true;
    if (pending_) return false;
    for (const opl3_slot& slot : chip_->opl.slot)
        if (slot.eg_rout != 0x1FF || slot.key != 0) return false;
    return true;
}

bool FmSource::silent() const {
    // A released operator still puts out its lowest bit (the chip's -0): silence is every
    // envelope at its end, with the filter past the latest write.
    if (generated_ < last_write_ + kTaps) return false;
    for (const opl3_slot& slot : chip_->opl.slot)
        if (slot.eg_rout != 0x1FF) return false;
    return true;
}

}  // namespace pc::audio
