/*
 * Runs the tone functions on a test machine that logs port writes, and compares the log with the
 * exact sequence expected. Without a sound board the pitch goes to timer counter 2 and the gate to
 * port 61h; with one, both go through the FM address and data ports at 388h and 389h. The
 * conversion from hertz to an FM word is checked by itself, without a machine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "src/morse/tone.h"
#include "src/sound/fm_tone.h"
#include "src/sound/sound_board.h"
#include "src/shared/settings.h"
#include "tests/support/trainer_fixture.h"

namespace {
class ToneTest : public ::testing::Test {
protected:
    void SetUp() override {
        trainer_fixture::install(m);
    }
    // Drops the time stamps so that sequences compare by port and value alone; the wait test reads
    // port_log itself.
    std::vector<std::pair<uint16_t, uint8_t>> writes() const {
        std::vector<std::pair<uint16_t, uint8_t>> w;
        for (const pc::PortWrite& p : m.port_log) w.push_back({p.port, p.value});
        return w;
    }
    using Writes = std::vector<std::pair<uint16_t, uint8_t>>;
    pc::TestMachine m;
};
}  // namespace

TEST_F(ToneTest, SpeakerDivisors) {
    struct Case {
        int16_t hz;
        uint16_t divisor;
    };
    // 1193060 / hz; below 19 Hz the count 0 (65536), the lowest tone counter 2 can make.
    const Case cases[] = {{800, 1491}, {9999, 119}, {750, 1590}, {19, 62792}, {18, 0}, {10, 0}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        // The log keeps growing, so it is emptied before each call whose writes are compared as a
        // whole.
        m.port_log.clear();
        tone_set_frequency(c.hz);
        // 0xB6 selects counter 2, low byte then high byte, square wave. For 800 Hz the divisor
        // 1491 is 05D3h, sent as D3h and 05h. At 18 Hz the quotient 66281 no longer fits in 16
        // bits.
        EXPECT_EQ(writes(), (Writes{{0x43, 0xB6}, {0x42, uint8_t(c.divisor)}, {0x42, uint8_t(c.divisor >> 8)}}));
        EXPECT_EQ(m.pit().counter2_divisor(), c.divisor);
    }
    m.port_log.clear();
    tone_set_frequency(800);
    EXPECT_EQ(writes(), (Writes{{0x43, 0xB6}, {0x42, 0xD3}, {0x42, 0x05}}));
}

TEST_F(ToneTest, SpeakerGateBitsLeaveTheOthersAlone) {
    // Bits 0 and 1 are the timer gate and the speaker data. FCh has just these two clear, so any
    // other bit lost on the way would show.
    m.outp(0x61, 0xFC);
    tone_on();
    EXPECT_EQ(m.port61(), 0xFF);
    tone_on();
    EXPECT_EQ(m.port61(), 0xFF);
    tone_off();
    EXPECT_EQ(m.port61(), 0xFC);
    tone_off();
    EXPECT_EQ(m.port61(), 0xFC);
    m.outp(0x61, 0x30);
    tone_on();
    EXPECT_EQ(m.port61(), 0x33);
    // A frequency change does not touch the gate: a sounding tone changes pitch at once.
    tone_set_frequency(600);
    EXPECT_EQ(m.port61(), 0x33);
}

TEST_F(ToneTest, WithTheSoundBoardOnlyTheFmRegistersAreWritten) {
    settings.sound_board_present = -1;
    sound_board.fm_port = 0x388;
    tone_set_frequency(750);  // word 13D8h
    tone_on();
    tone_off();
    tone_set_frequency(800);  // word 160Dh, keyed off
    tone_on();
    tone_set_frequency(750);  // keyed on: the key bit stays set
    for (const pc::PortWrite& p : m.port_log) {
        EXPECT_NE(p.port, 0x42);
        EXPECT_NE(p.port, 0x43);  // (counter 0 latches of the register waits are not logged)
        EXPECT_NE(p.port, 0x61);
    }
    // A frequency change writes register B0h (high byte) and then A0h (low byte), while on and off
    // write B0h alone. The key bit is 20h: 13h becomes 33h when on, and 750 Hz set while the tone
    // sounds again gives 33h, not 13h.
    EXPECT_EQ(writes(), (Writes{{0x388, 0xB0}, {0x389, 0x13}, {0x388, 0xA0}, {0x389, 0xD8},
                                {0x388, 0xB0}, {0x389, 0x33},
                                {0x388, 0xB0}, {0x389, 0x13},
                                {0x388, 0xB0}, {0x389, 0x16}, {0x388, 0xA0}, {0x389, 0x0D},
                                {0x388, 0xB0}, {0x389, 0x36},
                                {0x388, 0xB0}, {0x389, 0x33}, {0x388, 0xA0}, {0x389, 0xD8}}));
    EXPECT_EQ(m.port61(), 0x30);
}

TEST_F(ToneTest, FmRegisterWritesWaitBetweenAddressAndData) {
    settings.sound_board_present = -1;
    sound_board.fm_port = 0x388;
    tone_on();
    // Both entries are indexed below, so the test must stop here if there are fewer.
    ASSERT_EQ(m.port_log.size(), 2u);
    // 8 counter steps (3.35 us) at least between the address and the data write.
    EXPECT_GE(m.port_log[1].t_ns - m.port_log[0].t_ns, 3350u);
}

TEST(FmFrequencyWord, WordsAndTheTopOfTheRange) {
    struct Case {
        int16_t hz;
        uint16_t word;
    };
    // The low ten bits are the frequency number and the three above them the block. 97 Hz gives
    // block 1 with 3FAh (1018), close to the ten-bit limit, so 98 Hz moves to block 2 with about
    // half the number, 202h (514). 1FFFh is block 7 with 1023, where higher frequencies stay.
    const Case cases[] = {{10, 0x0469}, {97, 0x07FA}, {98, 0x0A02}, {146, 0x0AFE}, {150, 0x0B13},
                          {750, 0x13D8}, {800, 0x160D}, {6241, 0x1FFF}, {6242, 0x1FFF}, {9999, 0x1FFF}};
    for (const Case& c : cases) EXPECT_EQ(fm_frequency_word(c.hz), c.word) << c.hz;
}
