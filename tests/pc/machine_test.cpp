// The emulated PC's ports, BIOS and DOS services as the trainer relies on them.
#include <gtest/gtest.h>

#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "tests/support/bios_keys.h"

// Each test builds its own test machine, makes it current with install, and then drives it through
// inp, outp, int86, con_getch and far_call, which take no machine argument. So install must come
// before the first access. Emulated time moves with port accesses, waits for a key and advance.
TEST(Machine, UnusedPortsReadAsEmptyBus) {
    pc::TestMachine m;
    pc::install(&m);
    for (uint16_t port : {0x00, 0x41, 0x60, 0x220, 0x388, 0x3FF}) EXPECT_EQ(pc::inp(port), 0xFF) << port;
    pc::outp(0x300, 0x12);
    EXPECT_EQ(pc::inp(0x300), 0xFF);
}

TEST(Machine, SpeakerCounterAndGateAreHeld) {
    pc::TestMachine m;
    pc::install(&m);
    // B6h selects counter 2, low byte first, mode 3; D3h and then 05h thus make 05D3h.
    pc::outp(0x43, 0xB6);
    pc::outp(0x42, 0xD3);
    pc::outp(0x42, 0x05);
    EXPECT_EQ(m.pit().counter2_divisor(), 0x05D3);
    EXPECT_EQ(m.pit().counter2_mode(), 3);
    pc::outp(0x61, uint8_t(pc::inp(0x61) | 3));
    EXPECT_EQ(m.port61() & 3, 3);
    // Three timer writes and one to 61h: the read of 61h leaves no entry.
    ASSERT_EQ(m.port_log.size(), 4u);
    EXPECT_EQ(m.port_log[1].port, 0x42);
    EXPECT_LT(m.port_log[0].t_ns, m.port_log[3].t_ns);  // every access takes bus time
}

TEST(Machine, CounterZeroLatchHoldsUntilRead) {
    pc::TestMachine m;
    pc::install(&m);
    pc::outp(0x43, 0x00);
    // 5 ms is about 5966 clock ticks, less than one round of 65536, so the running count has left
    // the latched value.
    m.advance(5'000'000);
    uint16_t latched = uint16_t(pc::inp(0x40) | (pc::inp(0x40) << 8));
    EXPECT_NE(latched, m.pit().counter0_at(m.now_ns()));
}

TEST(Machine, KeyboardBufferHoldsFifteenKeystrokes) {
    pc::TestMachine m;
    pc::install(&m);
    for (int i = 0; i < 20; ++i) m.keyboard().push(uint16_t(0x1E00 + 'a' + i));
    // The BIOS ring has 16 slots and keeps one empty to tell full from empty; the last five keys
    // are dropped.
    EXPECT_EQ(m.keyboard().count(), 15);
    pc::Regs r{};
    // Function 11h only looks, so 10h below still finds the same key and removes it.
    r.ah = 0x11;
    pc::int86(0x16, r);
    EXPECT_FALSE(r.zero);
    EXPECT_EQ(r.ax, 0x1E00 + 'a');
    r.ah = 0x10;
    pc::int86(0x16, r);
    EXPECT_EQ(r.al, 'a');
    EXPECT_EQ(m.keyboard().count(), 14);
}

TEST(Machine, ConsoleInputWithoutEchoGivesExtendedKeysInTwoReads) {
    pc::TestMachine m;
    pc::install(&m);
    m.key_at(1'000'000'000, bios_keys::F1);  // a second from now
    m.key_at(2'000'000'000, bios_keys::SMALL_Y);
    EXPECT_EQ(pc::con_getch(), 0);
    EXPECT_EQ(pc::con_getch(), 0x3B);
    EXPECT_GE(m.now_ns(), 1'000'000'000u);
    EXPECT_EQ(pc::con_getch(), 'y');
    EXPECT_GE(m.now_ns(), 2'000'000'000u);
    EXPECT_TRUE(m.console.empty());
}

TEST(Machine, TimeOfDayCountsFromLocalMidnight) {
    pc::TestMachine m;
    pc::install(&m);
    pc::Regs r{};
    r.ah = 0;
    pc::int86(0x1A, r);
    // CX is the high word: ten hours are about 655434 ticks, CX 10 and DX about 74.
    uint32_t ticks = (uint32_t(r.cx) << 16) | r.dx;
    EXPECT_NEAR(double(ticks), 36000 * 1193182.0 / 65536, 2);  // the test machine starts at 10:00
}

TEST(Machine, MemoryBlocksFromDos) {
    pc::TestMachine m;
    pc::install(&m);
    pc::Regs r{};
    r.ah = 0x48;
    // More than DOS can ever have free: the call fails on purpose, and BX returns the largest
    // block in paragraphs.
    r.bx = 0xFFFF;
    pc::int86(0x21, r);
    ASSERT_TRUE(r.carry);
    uint16_t largest = r.bx;
    EXPECT_NEAR(largest * 16.0, 600 * 1024.0, 30 * 1024.0);  // about 600 KB free
    r = pc::Regs{};
    r.ah = 0x48;
    r.bx = largest;
    pc::int86(0x21, r);
    ASSERT_FALSE(r.carry);
    uint16_t seg = r.ax;
    r = pc::Regs{};
    r.ah = 0x48;
    // Even one paragraph must fail now, as the largest block was all there was.
    r.bx = 1;
    pc::int86(0x21, r);
    EXPECT_TRUE(r.carry);
    r = pc::Regs{};
    r.ah = 0x49;
    r.es = seg;
    pc::int86(0x21, r);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(m.memory().largest_free_paragraphs(), largest);
}

TEST(Machine, XmsPresenceFollowsItsMode) {
    for (auto mode : {pc::XmsMode::on, pc::XmsMode::off, pc::XmsMode::refuse}) {
        pc::MachineConfig c;
        c.xms = mode;
        pc::TestMachine m(c);
        pc::install(&m);
        pc::Regs r{};
        r.ax = 0x4300;
        pc::int86(0x2F, r);
        EXPECT_EQ(r.al == 0x80, mode != pc::XmsMode::off);
        // Without a driver there is no entry point to ask for or call.
        if (mode == pc::XmsMode::off) continue;
        r.ax = 0x4310;
        pc::int86(0x2F, r);
        pc::Regs a{};
        a.ah = 0x09;
        a.dx = 1024;
        pc::far_call(pc::make_far(r.es, r.bx), a);
        // In refuse mode the driver is present but allocates nothing: AX is 0 and BL holds the
        // error.
        EXPECT_EQ(a.ax, mode == pc::XmsMode::on ? 1 : 0);
        if (mode == pc::XmsMode::refuse) {
            EXPECT_EQ(a.bl, 0xA0);
        }
    }
    EXPECT_EQ(pc::xms_mode_from_env(nullptr), pc::XmsMode::on);
    EXPECT_EQ(pc::xms_mode_from_env("on"), pc::XmsMode::on);
    EXPECT_EQ(pc::xms_mode_from_env("off"), pc::XmsMode::off);
    EXPECT_EQ(pc::xms_mode_from_env("refuse"), pc::XmsMode::refuse);
    for (const char* refused : {"", "ON", "bogus", "off "}) EXPECT_FALSE(pc::xms_mode_from_env(refused)) << refused;
}
