// The sound board on the emulated PC's bus: MORZ_SOUNDBOARD, and how each board decodes its
// ports onto the FM chips (the writes it hands on to the sound) and answers its reads.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pc/devices/sound_card.h"

using pc::SoundCard;
using pc::SoundCardConfig;
using pc::SoundCardKind;

// Checks how a setting's text becomes a board kind and base port, and then the board itself,
// without a machine around it. The bus tests put a kind into a Card, which passes port writes to
// the SoundCard and collects what the board hands on through its callback. The FM checks compare
// that list, in order, with the expected chip registers; reads are judged by their return value
// and the byte they fill in.
TEST(SoundCardEnv, NamesAndBasePorts) {
    struct Case {
        const char* value;
        bool ok;
        SoundCardKind kind;
        // Stays 220h when the value names no base or is refused, even for boards that take no
        // base.
        uint16_t base;
    };
    const Case cases[] = {
        {nullptr, true, SoundCardKind::sb16, 0x220},      {"sb16", true, SoundCardKind::sb16, 0x220},
        {"sbpro:240", true, SoundCardKind::sbpro, 0x240}, {"sb:210", true, SoundCardKind::sb, 0x210},
        {"sb16:280", true, SoundCardKind::sb16, 0x280},   {"adlib", true, SoundCardKind::adlib, 0x220},
        {"sb16:260", true, SoundCardKind::sb16, 0x260},   {"sb:250", true, SoundCardKind::sb, 0x250},
        {"none", true, SoundCardKind::none, 0x220},
        // Anything else is the default board: a base detection never looks at, a base for a
        // board without a DSP.
        {"sb16:270", false, SoundCardKind::sb16, 0x220},  {"sb:2a0", false, SoundCardKind::sb16, 0x220},
        {"adlib:240", false, SoundCardKind::sb16, 0x220}, {"adlib:388", false, SoundCardKind::sb16, 0x220},
        {"none:220", false, SoundCardKind::sb16, 0x220},  {"sbpro:0240", false, SoundCardKind::sb16, 0x220},
        {"SB16", false, SoundCardKind::sb16, 0x220},      {"sb17", false, SoundCardKind::sb16, 0x220},
        {"", false, SoundCardKind::sb16, 0x220},          {"sb16:", false, SoundCardKind::sb16, 0x220},
        {"sbpro:200", false, SoundCardKind::sb16, 0x220}, {"sbpro:290", false, SoundCardKind::sb16, 0x220},
        {"sbpro:225", false, SoundCardKind::sb16, 0x220}, {"sbpro:24x", false, SoundCardKind::sb16, 0x220},
        {"none:", false, SoundCardKind::sb16, 0x220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        SoundCardConfig out;
        // Starts from a board that is not the default, so a refused value passes only if sb16 is
        // written to out as well as false returned.
        out.kind = SoundCardKind::adlib;
        EXPECT_EQ(pc::sound_card_from_env(c.value, out), c.ok);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.base, c.base);
    }
}

namespace {
using Emitted = std::vector<std::pair<uint16_t, uint8_t>>;

struct Card {
    explicit Card(SoundCardKind kind, uint16_t base = 0x220) : card([&] {
        SoundCardConfig c;
        c.kind = kind;
        c.base = base;
        return c;
    }()) {}
    // Returns whether the board took the write, which says nothing about emitted: a mixer index
    // write is taken yet adds no entry.
    bool out(uint16_t port, uint8_t v) {
        return card.write(port, v, 0, [&](uint16_t p, uint8_t x) { emitted.push_back({p, x}); });
    }
    SoundCard card;
    Emitted emitted;
};

// The bank lands in bit 8: reg(1, 0xB0) is kFmRegister with 1B0h, the OPL3's second array or the
// Pro's right chip.
constexpr uint16_t reg(int bank, int r) { return uint16_t(pc::kFmRegister | (bank << 8) | r); }
}  // namespace

TEST(SoundCardBus, FmPortsReachTheirChips) {
    struct Case {
        const char* name;
        SoundCardKind kind;
        uint16_t address_port;
        Emitted want;  // after writing register B0h = 2Ah through the pair
    };
    const Case cases[] = {
        {"Opl3FirstArray", SoundCardKind::sb16, 0x220, {{reg(0, 0xB0), 0x2A}}},
        {"Opl3SecondArray", SoundCardKind::sb16, 0x222, {{reg(1, 0xB0), 0x2A}}},
        {"Opl3BothPairsAreTheFirstArray", SoundCardKind::sb16, 0x228, {{reg(0, 0xB0), 0x2A}}},
        {"Opl3AdlibPort", SoundCardKind::sb16, 0x388, {{reg(0, 0xB0), 0x2A}}},
        {"ProLeftChip", SoundCardKind::sbpro, 0x220, {{reg(0, 0xB0), 0x2A}}},
        {"ProRightChip", SoundCardKind::sbpro, 0x222, {{reg(1, 0xB0), 0x2A}}},
        {"ProBothChips", SoundCardKind::sbpro, 0x228, {{reg(0, 0xB0), 0x2A}, {reg(1, 0xB0), 0x2A}}},
        {"ProAdlibPortBothChips", SoundCardKind::sbpro, 0x388, {{reg(0, 0xB0), 0x2A}, {reg(1, 0xB0), 0x2A}}},
        {"SbAtBasePlus8", SoundCardKind::sb, 0x228, {{reg(0, 0xB0), 0x2A}}},
        {"SbHasNoPairAtBase", SoundCardKind::sb, 0x220, {}},
        {"AdlibOnlyAt388", SoundCardKind::adlib, 0x388, {{reg(0, 0xB0), 0x2A}}},
        {"AdlibNotAtBasePlus8", SoundCardKind::adlib, 0x228, {}},
        {"NoBoard", SoundCardKind::none, 0x388, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh board for each case, so that no address latched earlier can carry over.
        Card k(c.kind);
        k.out(c.address_port, 0xB0);
        // Only this data write emits, once for each chip that listens; with two chips, bank 0
        // comes first. A port the board does not decode leaves the list empty.
        k.out(uint16_t(c.address_port + 1), 0x2A);
        EXPECT_EQ(k.emitted, c.want);
    }
}

TEST(SoundCardBus, OneAddressLatchOnTheOpl3AndOneEachOnTwoChips) {
    Card opl3(SoundCardKind::sb16);
    opl3.out(0x222, 0x05);
    opl3.out(0x220, 0x40);  // the latest address write wins, whichever array it named
    // The latch holds the array along with the register, so data at 223h reaches register 40h of
    // the first array, not 05h of the second.
    opl3.out(0x223, 0x11);
    EXPECT_EQ(opl3.emitted, (Emitted{{reg(0, 0x40), 0x11}}));
    Card pro(SoundCardKind::sbpro);
    pro.out(0x222, 0x42);
    pro.out(0x220, 0x41);
    // The right chip still has its own 42h, although 41h was latched later in the left one.
    pro.out(0x223, 0x0A);
    pro.out(0x221, 0x0B);
    EXPECT_EQ(pro.emitted, (Emitted{{reg(1, 0x42), 0x0A}, {reg(0, 0x41), 0x0B}}));
}

TEST(SoundCardBus, ReadsStatusMixerAndEmptyPorts) {
    struct Case {
        SoundCardKind kind;
        // An idle OPL3 reads 00h and an OPL2 06h, by which software tells them apart.
        uint8_t status;  // 388h
        bool mixer;
    };
    for (Case c : {Case{SoundCardKind::sb16, 0x00, true}, Case{SoundCardKind::sbpro, 0x06, true},
                   Case{SoundCardKind::sb, 0x06, false}, Case{SoundCardKind::adlib, 0x06, false}}) {
        SCOPED_TRACE(pc::sound_card_name(c.kind));
        Card k(c.kind);
        uint8_t v = 0;
        ASSERT_TRUE(k.card.read(0x388, 0, v));
        EXPECT_EQ(v, c.status);
        EXPECT_FALSE(k.card.read(0x389, 0, v));  // data ports are write-only
        EXPECT_EQ(k.out(0x224, 0x26), c.mixer);
        EXPECT_EQ(k.out(0x225, 0xF7), c.mixer);
        EXPECT_EQ(k.card.read(0x225, 0, v), c.mixer);
        if (c.mixer) {
            EXPECT_EQ(v, 0xF7);
            // Register 26h sets the FM level, so its data write is also handed on to the sound;
            // the index write before it is not.
            EXPECT_EQ(k.emitted, (Emitted{{pc::kFmLevel, 0xF7}}));
            // Selecting register 00h and writing to it puts 26h back to its reset level and emits
            // that level, so the sound does not stay at F7h.
            k.out(0x224, 0x00);
            k.out(0x225, 0x00);  // mixer reset
            EXPECT_EQ(k.card.mixer_register(0x26), pc::kFmLevelAtReset);
            EXPECT_EQ(k.emitted.back(), (std::pair<uint16_t, uint8_t>{pc::kFmLevel, pc::kFmLevelAtReset}));
        }
    }
}
