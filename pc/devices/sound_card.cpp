/*
 * Models a sound board as its ports show it: writes to the FM ports become register writes passed
 * to emit, and the DSP answers a reset but plays nothing. The configuration, which can come from
 * an environment string, decides which ports respond. write() and read() try the DSP, then the
 * mixer, then the FM ports, and return false for a port the board does not take. Address latches,
 * the mixer index and the pending DSP answer carry over from one access to the next.
 */
#include "pc/devices/sound_card.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>

namespace pc {

namespace {
struct NamedKind {
    const char* name;
    SoundCardKind kind;
};
constexpr NamedKind kKinds[] = {{"sb16", SoundCardKind::sb16}, {"sbpro", SoundCardKind::sbpro},
                                {"sb", SoundCardKind::sb},     {"adlib", SoundCardKind::adlib},
                                {"none", SoundCardKind::none}};
constexpr uint16_t kAdlibPort = 0x388;
constexpr uint8_t kOpl2Status = 0x06;  // the low four bits an OPL2 reads; an OPL3 reads 0
}  // namespace

bool sound_card_from_env(const char* value, SoundCardConfig& out) {
    // The output is overwritten before anything is checked, so after a false return it holds the
    // sb16 defaults and not the caller's old values.
    out = SoundCardConfig{};
    out.kind = SoundCardKind::sb16;
    if (value == nullptr) return true;
    std::string v = value;
    std::string name = v.substr(0, v.find(':'));
    const NamedKind* found = nullptr;
    for (const NamedKind& k : kKinds)
        if (name == k.name) found = &k;
    if (found == nullptr) return false;
    uint16_t base = 0x220;
    // The name is shorter than the whole only when there is a colon. "sbpro:240" gives the base
    // 240h if the list has it, while "sb:" leaves no digits and is refused.
    if (name.size() < v.size()) {
        // Only a board with a DSP has a base of its own, and only where detection looks.
        if (found->kind == SoundCardKind::adlib || found->kind == SoundCardKind::none) return false;
        std::string hex = v.substr(name.size() + 1);
        if (hex.size() != 3 || hex.find_first_not_of("0123456789") != std::string::npos) return false;
        base = uint16_t(std::strtoul(hex.c_str(), nullptr, 16));
        if (std::find(std::begin(kSoundCardBases), std::end(kSoundCardBases), base) == std::end(kSoundCardBases))
            return false;
    }
    out.kind = found->kind;
    out.base = base;
    return true;
}

FmChips fm_chips_of(SoundCardKind kind) {
    switch (kind) {
    case SoundCardKind::sb16: return FmChips::opl3;
    case SoundCardKind::sbpro: return FmChips::dual_opl2;
    case SoundCardKind::sb:
    case SoundCardKind::adlib: return FmChips::opl2;
    case SoundCardKind::none: break;
    }
    return FmChips::none;
}

const char* sound_card_name(SoundCardKind kind) {
    for (const NamedKind& k : kKinds)
        if (k.kind == kind) return k.name;
    return "?";
}

SoundCard::SoundCard(const SoundCardConfig& config) : config_(config) { mixer_reset(); }

bool SoundCard::has_dsp() const {
    return config_.kind == SoundCardKind::sb || config_.kind == SoundCardKind::sbpro ||
           config_.kind == SoundCardKind::sb16;
}

bool SoundCard::has_mixer() const { return config_.kind == SoundCardKind::sbpro || config_.kind == SoundCardKind::sb16; }

void SoundCard::mixer_reset() {
    std::memset(mixer_, 0, sizeof mixer_);
    mixer_[0x04] = 0xCC;  // voice
    mixer_[0x22] = 0xCC;  // master
    // Nothing is emitted here. A reset through the mixer port emits the FM level itself, but the
    // constructor does not.
    mixer_[0x26] = kFmLevelAtReset;
}

// Returns a mask of the chips or register arrays a port reaches: bit 0 for the first, bit 1 for
// the second, 0 when it is no FM port. The odd port of each pair carries data, the even one the
// address.
int SoundCard::fm_target(uint16_t port, bool& data) const {
    FmChips chips = this->chips();
    if (chips == FmChips::none) return 0;
    uint16_t pair = uint16_t(port & ~1u);
    data = (port & 1) != 0;
    bool both_pairs = pair == kAdlibPort || (config_.kind != SoundCardKind::adlib && in_base(pair, 8));
    // With two OPL2 chips these shared ports reach both at once, hence the mask 3; a single chip
    // has only its first array here.
    if (both_pairs) return chips == FmChips::dual_opl2 ? 3 : 1;
    if (chips == FmChips::opl3 || chips == FmChips::dual_opl2) {
        if (in_base(pair, 0)) return 1;
        if (in_base(pair, 2)) return 2;
    }
    return 0;
}

bool SoundCard::write(uint16_t port, uint8_t value, uint64_t t_ns, const Emit& emit) {
    if (has_dsp() && in_base(port, 6)) {
        if (value & 1) {
            dsp_reset_high_ = true;
            dsp_answer_pending_ = false;
        } else if (dsp_reset_high_) {
            dsp_reset_high_ = false;
            dsp_answer_pending_ = true;
            dsp_answer_at_ = t_ns + config_.dsp_answer_ns;
        }
        return true;
    }
    if (has_dsp() && in_base(port, 0x0C)) return true;  // DSP commands: not played
    if (has_mixer() && in_base(port, 4)) {
        mixer_index_ = value;
        return true;
    }
    if (has_mixer() && in_base(port, 5)) {
        if (mixer_index_ == 0x00) {
            mixer_reset();
            emit(kFmLevel, mixer_[0x26]);
        } else {
            mixer_[mixer_index_] = value;
            // Of the mixer registers only 26h is passed on; the others are just stored to be read
            // back.
            if (mixer_index_ == 0x26) emit(kFmLevel, value);
        }
        return true;
    }
    bool data = false;
    int target = fm_target(port, data);
    if (target == 0) return false;
    bool opl3 = chips() == FmChips::opl3;
    for (int chip = 0; chip < 2; ++chip) {
        if (!(target & (1 << chip))) continue;
        if (!data) {
            // The OPL3 has one address latch; its second array is chosen by the port pair.
            if (opl3) fm_address_[0] = uint16_t((chip << 8) | value);
            else fm_address_[chip] = uint16_t((chip << 8) | value);
        } else {
            // The array is already in bit 8 of the latched address. On an OPL3, B0h written to the
            // address port at base + 2 latches 1B0h, and the next data byte goes there through
            // either pair. On two OPL2 chips a data byte to 389h is emitted twice, once for each
            // chip's latch.
            emit(uint16_t(kFmRegister | fm_address_[opl3 ? 0 : chip]), value);
        }
    }
    return true;
}

bool SoundCard::read(uint16_t port, uint64_t t_ns, uint8_t& value) {
    if (has_dsp() && (in_base(port, 0x0A) || in_base(port, 0x0E))) {
        // The answer exists only once the emulated time has reached dsp_answer_at_; until then the
        // status port shows nothing waiting.
        bool answered = dsp_answer_pending_ && t_ns >= dsp_answer_at_;
        if (in_base(port, 0x0E)) {
            value = answered ? 0xFF : 0x7F;  // bit 7: a byte waits to be read
            return true;
        }
        if (answered) {
            // Reading the data port takes the answer, so the status drops back to 7Fh, but
            // dsp_data_ stays and further reads repeat it. Reading the status takes nothing.
            dsp_answer_pending_ = false;
            dsp_data_ = 0xAA;
        }
        value = dsp_data_;
        return true;
    }
    if (has_dsp() && in_base(port, 0x0C)) {
        value = 0x00;  // ready for a command
        return true;
    }
    if (has_mixer() && in_base(port, 4)) {
        value = mixer_index_;
        return true;
    }
    if (has_mixer() && in_base(port, 5)) {
        value = mixer_[mixer_index_];
        return true;
    }
    bool data = false;
    // fm_target must run first, as it sets data. On false, value is left untouched.
    if (fm_target(port, data) == 0 || data) return false;  // the data ports are write-only
    value = chips() == FmChips::opl3 ? 0x00 : kOpl2Status;  // no timer has run out
    return true;
}

}  // namespace pc
