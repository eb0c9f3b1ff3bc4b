// The sound keys, each with the register writes it makes on each board: volume, pan, the beat
// tones and their level and pitch, with their limits and the keys that change nothing.
#include <gtest/gtest.h>

#include <functional>

#include "src/screen/keyboard.h"
#include "src/shared/settings.h"
#include "src/sound/fm_stereo.h"
#include "src/sound/fm_tone.h"
#include "src/sound/sound_board.h"
#include "src/sound/sound_keys.h"
#include "tests/sound/board_fixture.h"

using namespace board_fixture;
using pc::SoundCardKind;

namespace {

constexpr uint16_t L = 0x220, R = 0x222, BOTH = 0x228, ADLIB = 0x388;

struct KeyCase {
    const char* name;
    SoundCardKind kind;
    std::function<void()> before;  // state set up before the key
    uint16_t key;
    FmWrites want;
    std::function<void()> check;   // state after the key
};

void none() {}

class SoundKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SoundKeys, WriteTheirRegisters) {
    const KeyCase& c = GetParam();
    pc::TestMachine m(with_board(c.kind));
    fresh_program(m);
    ASSERT_EQ(detect_and_init(m), c.kind != SoundCardKind::none);
    c.before();
    size_t from = m.port_log.size();
    EXPECT_TRUE(sound_key(c.key));
    FmWrites got = fm_writes(m, from);
    EXPECT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size() && i < c.want.size(); ++i)
        EXPECT_EQ(got[i], c.want[i]) << "write " << i << ": " << std::hex << got[i].port << " " << int(got[i].reg)
                                     << " " << int(got[i].value);
    c.check();
}

void level(int16_t v) { EXPECT_EQ(fm_tone.tone_level, v); }
void pan(int16_t v) { EXPECT_EQ(fm_stereo.pan_state, v); }
void beats(int16_t active, int16_t lvl, int16_t right_hz) {
    EXPECT_EQ(fm_stereo.beat_active, active);
    EXPECT_EQ(fm_stereo.beat_level, lvl);
    EXPECT_EQ(fm_stereo.beat_right_hz, right_hz);
}
// Beat tone state as Alt+P leaves it.
void beats_on() { sound_key(KEY_ALT_P); }

// The beat level pair on an OPL3 (both through the left array) and on two OPL2 chips.
FmWrites opl3_level(uint8_t v) { return {w(L, 0x41, v), w(L, 0x42, v)}; }
FmWrites dual_level(uint8_t v) { return {w(L, 0x41, v), w(R, 0x42, v)}; }
FmWrites cat(std::initializer_list<FmWrites> parts) {
    FmWrites out;
    for (const FmWrites& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoundKeys,
    testing::Values(
        // Volume: one level write through the tone's port, clamped at 63 and 0.
        KeyCase{"F7Softer", SoundCardKind::sb16, none, KEY_F7, {w(BOTH, 0x40, 11)}, [] { level(11); }},
        KeyCase{"AltF7Softer", SoundCardKind::sb16, none, KEY_ALT_F7, {w(BOTH, 0x40, 11)}, [] { level(11); }},
        KeyCase{"F8Louder", SoundCardKind::sbpro, none, KEY_F8, {w(BOTH, 0x40, 9)}, [] { level(9); }},
        KeyCase{"AltF8LouderOnTheAdlibPort", SoundCardKind::sb, none, KEY_ALT_F8, {w(ADLIB, 0x40, 9)}, [] { level(9); }},
        KeyCase{"F7AtTheSoftestWritesItAgain", SoundCardKind::sb16, [] { fm_tone.tone_level = 63; }, KEY_F7,
                {w(BOTH, 0x40, 63)}, [] { level(63); }},
        KeyCase{"F8AtTheLoudestWritesItAgain", SoundCardKind::sb16, [] { fm_tone.tone_level = 0; }, KEY_F8,
                {w(BOTH, 0x40, 0)}, [] { level(0); }},
        KeyCase{"PlainF7IgnoredWithAltKeys", SoundCardKind::sb16, [] { settings.alt_function_keys = -1; }, KEY_F7, {},
                [] { level(10); }},
        KeyCase{"AltF7ActsWithAltKeys", SoundCardKind::sb16, [] { settings.alt_function_keys = -1; }, KEY_ALT_F7,
                {w(BOTH, 0x40, 11)}, [] { level(11); }},
        KeyCase{"F7WithoutBoard", SoundCardKind::none, none, KEY_F7, {}, [] { level(10); }},
        // Pan on an OPL3: the output bits of channel 0 on both arrays.
        KeyCase{"AltSLeftOnOpl3", SoundCardKind::sb16, none, KEY_ALT_S, {w(L, 0xC0, 0x11), w(R, 0xC0, 0x11)},
                [] { pan(1); }},
        KeyCase{"AltSRightOnOpl3", SoundCardKind::sb16, [] { fm_stereo.pan_state = 1; }, KEY_ALT_S,
                {w(L, 0xC0, 0x21), w(R, 0xC0, 0x21)}, [] { pan(2); }},
        KeyCase{"AltSBothOnOpl3", SoundCardKind::sb16, [] { fm_stereo.pan_state = 2; }, KEY_ALT_S,
                {w(L, 0xC0, 0x31), w(R, 0xC0, 0x31)}, [] { pan(0); }},
        // Pan on two OPL2 chips: the tone's level on one chip, silence on the other.
        KeyCase{"AltSLeftOnTwoOpl2", SoundCardKind::sbpro, none, KEY_ALT_S, {w(L, 0x40, 10), w(R, 0x40, 0xFF)},
                [] { pan(1); }},
        KeyCase{"AltSRightOnTwoOpl2", SoundCardKind::sbpro, [] { sound_key(KEY_ALT_S); }, KEY_ALT_S,
                {w(L, 0x40, 0xFF), w(R, 0x40, 10)}, [] { pan(2); }},
        KeyCase{"AltSBothOnTwoOpl2", SoundCardKind::sbpro, [] { fm_stereo.pan_state = 2; }, KEY_ALT_S,
                {w(BOTH, 0x40, 10)}, [] { pan(0); }},
        KeyCase{"F7AfterPanLeftReachesBothChips", SoundCardKind::sbpro, [] { sound_key(KEY_ALT_S); }, KEY_F7,
                {w(BOTH, 0x40, 11)}, [] { pan(1); }},
        KeyCase{"AltSFiveTimesEndsRight", SoundCardKind::sb16, [] { for (int i = 0; i < 4; ++i) sound_key(KEY_ALT_S); },
                KEY_ALT_S, {w(L, 0xC0, 0x21), w(R, 0xC0, 0x21)}, [] { pan(2); }},
        KeyCase{"AltSOnMonoBoard", SoundCardKind::sb, none, KEY_ALT_S, {}, [] { pan(0); }},
        // Beat tones: channel 1 at 150 Hz (0B13h) on the left, channel 2 at 146 Hz (0AFEh) on
        // the right, each key high byte then low byte and a level write, then the level again.
        KeyCase{"AltPOnOpl3", SoundCardKind::sb16, none, KEY_ALT_P,
                cat({{w(L, 0xB1, 0x2B), w(L, 0xA1, 0x13)}, opl3_level(10), {w(L, 0xB2, 0x2A), w(L, 0xA2, 0xFE)},
                     opl3_level(10), opl3_level(10)}),
                [] { beats(-1, 10, 146); }},
        KeyCase{"AltPOnTwoOpl2", SoundCardKind::sbpro, none, KEY_ALT_P,
                cat({{w(L, 0xB1, 0x2B), w(L, 0xA1, 0x13)}, dual_level(10), {w(R, 0xB2, 0x2A), w(R, 0xA2, 0xFE)},
                     dual_level(10), dual_level(10)}),
                [] { beats(-1, 10, 146); }},
        KeyCase{"AltPAgainStopsAndKeepsLevelAndPitch", SoundCardKind::sbpro,
                [] {
                    beats_on();
                    sound_key(KEY_CTRL_F7);
                    sound_key(KEY_CTRL_F10);
                },
                KEY_ALT_P,
                cat({{w(L, 0xB1, 0x0B), w(L, 0xA1, 0x13)}, dual_level(11), {w(R, 0xB2, 0x0B), w(R, 0xA2, 0x03)},
                     dual_level(11)}),
                [] { beats(0, 11, 147); }},
        KeyCase{"AltPOnMonoBoard", SoundCardKind::sb, none, KEY_ALT_P, {}, [] { beats(0, 10, 146); }},
        KeyCase{"AltPWithoutBoard", SoundCardKind::none, none, KEY_ALT_P, {}, [] { beats(0, 10, 146); }},
        // Beat level and pitch, only while the beat tones sound.
        KeyCase{"CtrlF7BeatSofter", SoundCardKind::sb16, beats_on, KEY_CTRL_F7, opl3_level(11),
                [] { beats(-1, 11, 146); }},
        KeyCase{"CtrlF8BeatLouder", SoundCardKind::sbpro, beats_on, KEY_CTRL_F8, dual_level(9),
                [] { beats(-1, 9, 146); }},
        KeyCase{"CtrlF8AtZero", SoundCardKind::sb16, [] { beats_on(); fm_stereo.beat_level = 0; }, KEY_CTRL_F8,
                opl3_level(0), [] { beats(-1, 0, 146); }},
        KeyCase{"CtrlF7At63", SoundCardKind::sb16, [] { beats_on(); fm_stereo.beat_level = 63; }, KEY_CTRL_F7,
                opl3_level(63), [] { beats(-1, 63, 146); }},
        // 145 Hz: 0AF9h; 147 Hz: 0B03h.
        KeyCase{"CtrlF9PitchDown", SoundCardKind::sb16, beats_on, KEY_CTRL_F9,
                cat({{w(L, 0xB2, 0x2A), w(L, 0xA2, 0xF9)}, opl3_level(10)}), [] { beats(-1, 10, 145); }},
        KeyCase{"CtrlF10PitchUpOnTheRightChip", SoundCardKind::sbpro, beats_on, KEY_CTRL_F10,
                cat({{w(R, 0xB2, 0x2B), w(R, 0xA2, 0x03)}, dual_level(10)}), [] { beats(-1, 10, 147); }},
        // At 100 Hz (0A0Dh) and 200 Hz (0E0Dh) the pitch stays, and channel 2 is keyed again.
        KeyCase{"CtrlF9At100", SoundCardKind::sb16, [] { beats_on(); fm_stereo.beat_right_hz = 100; }, KEY_CTRL_F9,
                cat({{w(L, 0xB2, 0x2A), w(L, 0xA2, 0x0D)}, opl3_level(10)}), [] { beats(-1, 10, 100); }},
        KeyCase{"CtrlF10At200", SoundCardKind::sb16, [] { beats_on(); fm_stereo.beat_right_hz = 200; }, KEY_CTRL_F10,
                cat({{w(L, 0xB2, 0x2E), w(L, 0xA2, 0x0D)}, opl3_level(10)}), [] { beats(-1, 10, 200); }},
        KeyCase{"CtrlKeysIdleWithoutBeats", SoundCardKind::sb16, none, KEY_CTRL_F9, {}, [] { beats(0, 10, 146); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundKeysOther, OtherKeysAreNotSoundKeys) {
    pc::TestMachine m(with_board(SoundCardKind::sb16));
    fresh_program(m);
    for (uint16_t k : {uint16_t(0x3B00), uint16_t(0x4300), uint16_t(0x1E61), uint16_t(0x6800)})
        EXPECT_FALSE(sound_key(k)) << std::hex << k;
}

}  // namespace
