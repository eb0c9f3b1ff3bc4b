// Finding the sound board at start-up: each board of the emulated PC, the BLASTER variable,
// forced ports, a DSP that is slow to answer, and the time the probes take on an empty bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "src/shared/tick_clock.h"
#include "src/sound/sound_board.h"
#include "tests/sound/board_fixture.h"

using namespace board_fixture;
using pc::SoundCardKind;

namespace {

struct DetectCase {
    const char* name;
    SoundCardKind kind;
    uint16_t card_base;
    const char* blaster;      // nullptr: not set
    uint16_t forced;          // -A port, 0 for none
    const char* line;         // the printed result, after its empty line
    int16_t found;
    int16_t base, fm, stereo, opl3;
    bool probed;              // a DSP reset was written
};

class Detection : public testing::TestWithParam<DetectCase> {};

TEST_P(Detection, FindsTheBoardAndSaysSo) {
    const DetectCase& c = GetParam();
    pc::TestMachine m(with_board(c.kind, c.card_base));
    fresh_program(m);
    if (c.blaster) m.set_env("BLASTER", c.blaster);
    sound_board.forced_base_port = c.forced;
    EXPECT_EQ(sound_board_detect(), c.found);
    EXPECT_EQ(m.console, std::string("\n") + c.line + "\n");
    if (c.found) {
        EXPECT_EQ(sound_board.base_port, c.base);
        EXPECT_EQ(sound_board.fm_port, c.fm);
        EXPECT_EQ(sound_board.left_port, c.base);
        EXPECT_EQ(sound_board.right_port, c.base + 2);
        EXPECT_EQ(sound_board.mixer_port, c.base + 4);
        EXPECT_EQ(sound_board.stereo, c.stereo);
        EXPECT_EQ(sound_board.opl3, c.opl3);
    }
    bool reset_written = std::any_of(m.port_log.begin(), m.port_log.end(),
                                     [](const pc::PortWrite& p) { return (p.port & 0x0F) == 6 && (p.port >> 8) == 2; });
    EXPECT_EQ(reset_written, c.probed);
    if (c.stereo) {
        // The mixer's FM level is left at full, register 04h as it was.
        EXPECT_EQ(m.sound_card().mixer_register(0x26), 0xFF);
        EXPECT_EQ(m.sound_card().mixer_register(0x04), 0xCC);
    }
}

const char* const kOpl3At220 = "Stereo Sound board (OPL3) found at address 220.";
const char* const kMono = "Monoral Sound board found at address 388.";
const char* const kNone = "Can't find Sound board.";

INSTANTIATE_TEST_SUITE_P(
    Boards, Detection,
    testing::Values(
        DetectCase{"Sb16", SoundCardKind::sb16, 0x220, nullptr, 0, kOpl3At220, -1, 0x220, 0x228, -1, -1, true},
        DetectCase{"SbPro", SoundCardKind::sbpro, 0x220, nullptr, 0, "Stereo Sound board (OPL2) found at address 220.", -1,
                   0x220, 0x228, -1, 0, true},
        DetectCase{"Sb", SoundCardKind::sb, 0x220, nullptr, 0, kMono, -1, 0x220, 0x388, 0, 0, true},
        DetectCase{"AdLib", SoundCardKind::adlib, 0x220, nullptr, 0, kNone, 0, 0, 0, 0, 0, true},
        DetectCase{"NoBoard", SoundCardKind::none, 0x220, nullptr, 0, kNone, 0, 0, 0, 0, 0, true},
        DetectCase{"Sb16At260IsTheThirdProbe", SoundCardKind::sb16, 0x260, nullptr, 0,
                   "Stereo Sound board (OPL3) found at address 260.", -1, 0x260, 0x268, -1, -1, true},
        DetectCase{"Sb16At250IsTheLastProbe", SoundCardKind::sb16, 0x250, nullptr, 0,
                   "Stereo Sound board (OPL3) found at address 250.", -1, 0x250, 0x258, -1, -1, true},
        DetectCase{"Sb16At270IsNeverProbed", SoundCardKind::sb16, 0x270, nullptr, 0, kNone, 0, 0, 0, 0, 0, true},
        // BLASTER's address is taken on trust, wherever the item stands; lower case is no item.
        DetectCase{"BlasterFirstItem", SoundCardKind::sb16, 0x220, "A220 I5 D1 T4", 0, kOpl3At220, -1, 0x220, 0x228, -1, -1,
                   false},
        DetectCase{"BlasterLaterItem", SoundCardKind::sb16, 0x240, "T6 A240 I7 D1", 0,
                   "Stereo Sound board (OPL3) found at address 240.", -1, 0x240, 0x248, -1, -1, false},
        DetectCase{"BlasterLowerCaseProbes", SoundCardKind::sb16, 0x220, "a220 I5", 0, kOpl3At220, -1, 0x220, 0x228, -1,
                   -1, true},
        DetectCase{"BlasterWhereNoBoardIs", SoundCardKind::none, 0x220, "A260 I5", 0,
                   kMono, -1, 0x260, 0x388, 0, 0, false},
        DetectCase{"BlasterFirstOfTheSevenInTheirOrder", SoundCardKind::sb16, 0x240, "A250 A240", 0,
                   "Stereo Sound board (OPL3) found at address 240.", -1, 0x240, 0x248, -1, -1, false},
        // A forced port is taken on trust, and wins over BLASTER.
        DetectCase{"ForcedAdlibPort", SoundCardKind::none, 0x220, nullptr, 0x388, kMono, -1, 0x388, 0x388, 0, 0, false},
        DetectCase{"ForcedPortWithoutMixer", SoundCardKind::sb, 0x220, nullptr, 0x220, kMono, -1, 0x220, 0x388, 0, 0,
                   false},
        DetectCase{"ForcedPortWinsOverBlaster", SoundCardKind::sbpro, 0x240, "A220 I5", 0x240,
                   "Stereo Sound board (OPL2) found at address 240.", -1, 0x240, 0x248, -1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DetectionProbe, ForcedAdlibPortTouchesNoPort) {
    pc::TestMachine m(with_board(SoundCardKind::sb16));
    fresh_program(m);
    sound_board.forced_base_port = 0x388;
    sound_board_detect();
    EXPECT_TRUE(m.port_log.empty());
    EXPECT_EQ(m.counter0_latches, 0u);
}

TEST(DetectionProbe, EmptyBusCostsSevenProbesOf200Ms) {
    for (auto kind : {SoundCardKind::none, SoundCardKind::adlib}) {
        pc::TestMachine m(with_board(kind));
        fresh_program(m);
        uint64_t t0 = m.now_ns();
        EXPECT_EQ(sound_board_detect(), 0);
        double seconds = double(m.now_ns() - t0) / 1e9;
        EXPECT_NEAR(seconds, 1.4, 0.01);
        // Each base port in turn: reset high, reset low, three reads of the answer.
        std::vector<uint16_t> resets;
        for (const pc::PortWrite& p : m.port_log)
            if (p.value == 0x01) resets.push_back(uint16_t(p.port - 6));
        EXPECT_EQ(resets, (std::vector<uint16_t>{0x220, 0x240, 0x260, 0x280, 0x210, 0x230, 0x250}));
    }
}

TEST(DetectionProbe, DspAnsweringOnItsThirdReadIsFound) {
    // The answer is read right after the reset and 50 and 100 ms later: one that takes 60 ms
    // is met by the third read, one that takes over 100 ms by none.
    struct Case {
        uint64_t answer_ms;
        int16_t found;
    };
    for (Case c : {Case{0, -1}, Case{30, -1}, Case{60, -1}, Case{99, -1}, Case{101, 0}}) {
        SCOPED_TRACE(c.answer_ms);
        pc::MachineConfig config = with_board(SoundCardKind::sb16);
        config.sound_card.dsp_answer_ns = c.answer_ms * 1000000;
        pc::TestMachine m(config);
        fresh_program(m);
        EXPECT_EQ(dsp_reset_probe(0x220), c.found);
    }
}

TEST(DetectionProbe, ResetWaitsFiftyMillisecondsInEitherTimerMode) {
    for (int mode : {3, 2}) {
        pc::MachineConfig config = with_board(SoundCardKind::none);
        config.pit_mode = mode;
        pc::TestMachine m(config);
        fresh_program(m);
        tick_clock.timer_mode_factor = mode == 2 ? 2 : 1;  // as the calibration finds it
        dsp_reset_probe(0x220);
        ASSERT_GE(m.port_log.size(), 2u);
        double ms = double(m.port_log[1].t_ns - m.port_log[0].t_ns) / 1e6;
        EXPECT_NEAR(ms, 50.0, 0.05) << mode;
    }
}

// The board's waits last at least their count and hardly longer, in either timer mode; the
// processor rests through the DSP reset's 50 ms, the counter read only for its last steps (a
// busy poll would read it once a reading's three bus cycles, thousands of times), and the
// pauses between register writes are polled.
TEST(DetectionProbe, WaitsRestTheProcessorAndLastTheirCount) {
    for (int mode : {3, 2}) {
        for (uint32_t units : {8u, 55u, 119318u}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << units << " units");
            pc::MachineConfig config = with_board(SoundCardKind::none);
            config.pit_mode = mode;
            pc::TestMachine m(config);
            fresh_program(m);
            tick_clock.timer_mode_factor = mode == 2 ? 2 : 1;
            uint64_t latches = m.counter0_latches;
            uint64_t t0 = m.now_ns();
            pit_delay(units);
            uint64_t took = m.now_ns() - t0;
            uint64_t want = uint64_t(units) * 1000000000u / PIT_STEP_RATE;
            EXPECT_GE(took + 3 * m.bus_cycle_ns, want);  // from the first reading's latch
            EXPECT_LE(took, want + 8 * m.bus_cycle_ns);
            uint64_t polled = want / (3 * m.bus_cycle_ns);
            if (units > 100) EXPECT_LE(m.counter0_latches - latches, 4 + want / 10000000);
            else EXPECT_GE(m.counter0_latches - latches, polled);
        }
    }
}

}  // namespace
