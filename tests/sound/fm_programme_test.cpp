// The FM chip's register programme at start-up and shut-down for each board, with the
// protocol's waits.
#include <gtest/gtest.h>

#include "src/shared/settings.h"
#include "src/sound/fm_setup.h"
#include "src/sound/fm_tone.h"
#include "src/sound/sound_board.h"
#include "tests/sound/board_fixture.h"
#include "tests/support/bios_keys.h"
#include "tests/support/trainer_run.h"

using namespace board_fixture;
using pc::SoundCardKind;

namespace {

// The programme written to one chip or register array, through the address port p.
FmWrites programme(uint16_t p, bool opl3, uint8_t tone_level = 10) {
    FmWrites out{w(p, 0x08, 0x00)};
    // Offsets 3-5, Bh-Dh and 13h-15h are the second operators (carriers) of the nine channels,
    // offsets 0-2, 8-Ah and 10h-12h the first ones (modulators). Each operator group is written
    // carriers first, and the order counts because the test compares write by write.
    for (uint8_t r : {0x23, 0x24, 0x25, 0x2B, 0x2C, 0x2D, 0x33, 0x34, 0x35}) out.push_back(w(p, r, 0xE1));
    for (uint8_t r : {0x20, 0x21, 0x22, 0x28, 0x29, 0x2A, 0x30, 0x31, 0x32}) out.push_back(w(p, r, 0x21));
    for (uint8_t r : {0x43, 0x44, 0x45, 0x4B, 0x4C, 0x4D, 0x53, 0x54, 0x55}) out.push_back(w(p, r, 0xFF));
    // Channel 0's modulator carries the tone, so it gets the tone's level, 10 by default, while
    // the other seventeen operators get FFh, the strongest attenuation.
    out.push_back(w(p, 0x40, tone_level));
    for (uint8_t r : {0x41, 0x42, 0x48, 0x49, 0x4A, 0x50, 0x51, 0x52}) out.push_back(w(p, r, 0xFF));
    const uint8_t env_regs[] = {0x63, 0x64, 0x65, 0x6B, 0x6C, 0x6D, 0x73, 0x74, 0x75,
                                0x60, 0x61, 0x62, 0x68, 0x69, 0x6A, 0x70, 0x71, 0x72};
    const uint8_t env_values[] = {0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD3, 0xD2, 0xD1, 0xD3,
                                  0xD5, 0xD4, 0xD2, 0xD3, 0xD1, 0xD2, 0xD3, 0xD4, 0xD1};
    // Registers and values pair by index, the carriers in the first nine places: entry 0 is D1h to
    // 63h, entry 9 is D5h to 60h.
    for (int i = 0; i < 18; ++i) out.push_back(w(p, env_regs[i], env_values[i]));
    for (uint8_t r : {0x83, 0x84, 0x85, 0x8B, 0x8C, 0x8D, 0x93, 0x94, 0x95,
                      0x80, 0x81, 0x82, 0x88, 0x89, 0x8A, 0x90, 0x91, 0x92})
        out.push_back(w(p, r, 0x0D));
    const uint8_t opl3_outputs[] = {0x31, 0x11, 0x21, 0x31, 0x31, 0x31, 0x31, 0x31, 0x31};
    // Bit 0 makes a channel's two operators sound side by side, so a modulator is heard by itself.
    // On an OPL3 bits 4 and 5 add the left and right outputs: 31h is both, 11h (channel 1) left,
    // 21h (channel 2) right.
    for (int ch = 0; ch < 9; ++ch) out.push_back(w(p, uint8_t(0xC0 + ch), opl3 ? opl3_outputs[ch] : 0x01));
    for (int ch = 0; ch < 9; ++ch) out.push_back(w(p, uint8_t(0xA0 + ch), 0x00));
    // Bit 5 of these registers is key-on, so zero leaves the channel silent until a tone is keyed.
    for (int ch = 0; ch < 9; ++ch) out.push_back(w(p, uint8_t(0xB0 + ch), 0x00));
    out.push_back(w(p, 0xBD, 0x00));
    return out;
}

// The left operand is a copy, so neither list changes, and the writes keep their sequence.
FmWrites operator+(FmWrites a, const FmWrites& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct InitCase {
    const char* name;
    SoundCardKind kind;
    // Put into sound_board before detection; 0 forces no port.
    uint16_t forced;
    FmWrites want;
};

class FmInit : public testing::TestWithParam<InitCase> {};

TEST_P(FmInit, WritesTheProgrammeToEachChip) {
    const InitCase& c = GetParam();
    pc::TestMachine m(with_board(c.kind));
    fresh_program(m);
    sound_board.forced_base_port = c.forced;
    ASSERT_TRUE(detect_and_init(m));
    FmWrites got = fm_writes(m);
    // Compared first because the loop indexes both lists with the same i. One programme is 101
    // writes, so a stereo board gives 2 + 2 * 101 = 204 and the others 1 + 101 = 102.
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], c.want[i]) << "write " << i << ": " << std::hex << got[i].port << " " << int(got[i].reg);
    // Address, 3.35 us, data, 23 us, next address.
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_GE(got[i].t_data_ns - got[i].t_address_ns, 3352u);
        if (i + 1 < got.size()) {
            // The wait also holds across chips: the first write to 222h must keep its distance
            // from the last one to 220h. The final write has no successor, hence the guard.
            EXPECT_GE(got[i + 1].t_address_ns - got[i].t_data_ns, 23047u);
        }
    }
}

// The writes ahead of the programmes prepare the chips. Bit 0 of register 5 in the second array
// (222h) switches on OPL3 mode, which the output bits in C0h-C8h depend on.
INSTANTIATE_TEST_SUITE_P(
    Boards, FmInit,
    testing::Values(InitCase{"Sb16", SoundCardKind::sb16, 0,
                             FmWrites{w(0x220, 0x01, 0x00), w(0x222, 0x05, 0x01)} + programme(0x220, true) +
                                 programme(0x222, true)},
                    InitCase{"SbPro", SoundCardKind::sbpro, 0,
                             FmWrites{w(0x220, 0x01, 0x00), w(0x222, 0x01, 0x00)} + programme(0x220, false) +
                                 programme(0x222, false)},
                    InitCase{"Sb", SoundCardKind::sb, 0, FmWrites{w(0x388, 0x01, 0x00)} + programme(0x388, false)},
                    InitCase{"ForcedAdlib", SoundCardKind::adlib, 0x388,
                             FmWrites{w(0x388, 0x01, 0x00)} + programme(0x388, false)}),
    [](const auto& info) { return std::string(info.param.name); });

// Start-up and shut-down through the trainer itself: the result line, fm_init, and at exit
// OPL2 mode again on an OPL3, then the beat tones off if they sound.
TEST(FmStartAndExit, TrainerTakesTheBoardIntoUseAndReleasesIt) {
    struct Case {
        SoundCardKind kind;
        std::vector<std::string> args;
        bool beats;
        const char* line;
        // The writes expected just before the closing pair that sets the 750 Hz tone; empty where
        // none are checked.
        FmWrites last;
    };
    // In the beat case 0Bh in B1h is the sounding value 2Bh with key-on (20h) cleared, so the tone
    // stops while its pitch stays set.
    const Case cases[] = {
        {SoundCardKind::sb16, {}, false, "Stereo Sound board (OPL3) found at address 220.", {w(0x222, 0x05, 0x00)}},
        {SoundCardKind::sb16, {}, true, "Stereo Sound board (OPL3) found at address 220.",
         {w(0x222, 0x05, 0x00), w(0x220, 0xB1, 0x0B), w(0x220, 0xA1, 0x13), w(0x220, 0x41, 0x0A), w(0x220, 0x42, 0x0A),
          w(0x220, 0xB2, 0x0A), w(0x220, 0xA2, 0xFE), w(0x220, 0x41, 0x0A), w(0x220, 0x42, 0x0A)}},
        {SoundCardKind::sbpro, {}, false, "Stereo Sound board (OPL2) found at address 220.", {}},
        {SoundCardKind::sb16, {"-BEEP"}, false, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "-BEEP");
        pc::TestMachine m(with_board(c.kind));
        if (c.beats) m.key_at(4'000'000'000, bios_keys::ALT_P);  // in the editor
        EXPECT_EQ(run_trainer(m, c.args), 0);
        bool has_line = c.line && m.console.find(std::string("\n\n") + c.line + "\n") != std::string::npos;
        EXPECT_EQ(has_line, c.line != nullptr) << m.console;
        if (!c.line) {
            // With no expected line has_line is false whatever was printed, so the absence is
            // checked here on the words the found messages share.
            EXPECT_EQ(m.console.find("Sound board"), std::string::npos);
            EXPECT_TRUE(fm_writes(m).empty());
            continue;
        }
        // The writes after the user's last key (F10 to quit) are the shut-down's.
        size_t quit = 0;
        // The log is in time order, so the first write at or after 5.1 s starts the shut-down
        // part. With no write that late, quit stays 0 and the whole log is taken.
        for (size_t i = 0; i < m.port_log.size(); ++i)
            if (m.port_log[i].t_ns >= 5'100'000'000) { quit = i; break; }
        FmWrites at_exit = fm_writes(m, quit);
        EXPECT_GE(at_exit.size(), c.last.size() + 2);
        FmWrites tail(at_exit.end() - long(c.last.size() + 2), at_exit.end());
        // Shut-down then sets 750 Hz for the tone, which stays off.
        FmWrites want = c.last + FmWrites{w(sound_board.fm_port, 0xB0, 0x13), w(sound_board.fm_port, 0xA0, 0xD8)};
        EXPECT_EQ(tail, want);
    }
}

}  // namespace
