// The sound board on the PC's bus, chosen by MORZ_SOUNDBOARD: a Sound Blaster 16 (DSP, mixer,
// OPL3), a Sound Blaster Pro (DSP, mixer, two OPL2 chips), a Sound Blaster (DSP, one OPL2), an
// AdLib (one OPL2 at 388h) or none. The card answers the DSP reset, keeps the mixer registers
// and the FM chips' address latches, reads their status, and hands every FM register write and
// every change of the mixer's FM level on to the sound, decoded onto the FM bus below.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace pc {

enum class SoundCardKind { none, adlib, sb, sbpro, sb16 };
// The FM chips a card carries.
enum class FmChips { none, opl2, dual_opl2, opl3 };

struct SoundCardConfig {
    SoundCardKind kind = SoundCardKind::none;
    uint16_t base = 0x220;
    // Time from the end of a DSP reset (00h written to base+6) to its answer AAh.
    uint64_t dsp_answer_ns = 20000;
};

// The bases a board with a DSP can be found at: those the trainer probes and BLASTER names.
constexpr uint16_t kSoundCardBases[] = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x280};

// MORZ_SOUNDBOARD: unset (sb16 at 220), "sb16", "sbpro" or "sb" with an optional ":" and one
// of those bases in hexadecimal, "adlib" (always at 388h) or "none". False (and the default in
// out) for any other value.
bool sound_card_from_env(const char* value, SoundCardConfig& out);
FmChips fm_chips_of(SoundCardKind kind);
const char* sound_card_name(SoundCardKind kind);

// The FM bus as the sound renderer sees it. A register write: kFmRegister | bank << 8 | reg,
// where bank 1 is the OPL3's second register array or, on a card with two OPL2 chips, the
// right chip (bank 0 the left one). The mixer's FM level (register 26h): kFmLevel.
constexpr uint16_t kFmRegister = 0xF000;
constexpr uint16_t kFmLevel = 0xF200;
constexpr bool is_fm_bus_port(uint16_t port) { return port >= kFmRegister && port <= kFmLevel; }
// Mixer register 26h after a reset: each side 12 dB below full.
constexpr uint8_t kFmLevelAtReset = 0xCC;

class SoundCard {
public:
    using Emit = std::function<void(uint16_t bus_port, uint8_t value)>;

    explicit SoundCard(const SoundCardConfig& config);
    const SoundCardConfig& config() const { return config_; }
    FmChips chips() const { return fm_chips_of(config_.kind); }

    // False when no part of the card answers at the port.
    bool write(uint16_t port, uint8_t value, uint64_t t_ns, const Emit& emit);
    bool read(uint16_t port, uint64_t t_ns, uint8_t& value);

    uint8_t mixer_register(uint8_t reg) const { return mixer_[reg]; }

private:
    bool has_dsp() const;
    bool has_mixer() const;
    bool in_base(uint16_t port, uint16_t offset) const { return port == uint16_t(config_.base + offset); }
    void mixer_reset();
    // Which chips an FM address or data port reaches: bit 0 bank 0 (left), bit 1 bank 1 (right).
    int fm_target(uint16_t port, bool& data) const;

    SoundCardConfig config_;
    // DSP reset: 01h then 00h at base+6; the answer is read from base+0Ah.
    bool dsp_reset_high_ = false;
    bool dsp_answer_pending_ = false;
    uint64_t dsp_answer_at_ = 0;
    uint8_t dsp_data_ = 0x00;
    uint8_t mixer_index_ = 0;
    uint8_t mixer_[256] = {};
    uint16_t fm_address_[2] = {0, 0};  // latched register of each chip (the OPL3 keeps one)
};

}  // namespace pc
