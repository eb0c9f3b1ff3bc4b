// The document's lines in XMS and in a conventional block, and the largest-block allocator.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "src/shared/line_store.h"
#include "tests/support/trainer_fixture.h"

namespace {

// Prepares line_store in one of its two forms: an XMS handle, or a conventional block with
// store_in_conventional set. Both forms use the same put and get calls afterwards.
struct StoreFixture {
    pc::TestMachine m;
    uint8_t* buffer;
    explicit StoreFixture(pc::XmsMode mode) : m(config(mode)) {
        trainer_fixture::install(m);
        // The buffer comes from the emulated PC's memory and so has a segment and offset, which an
        // XMS move needs for its conventional side. Its 100 bytes leave room for an 80-byte line.
        buffer = pc::far_ptr(pc::data_alloc(100));
        if (mode == pc::XmsMode::on) {
            EXPECT_TRUE(xms_detect());
            uint16_t handle = 0;
            EXPECT_TRUE(xms_alloc(XMS_EDITOR_KB, handle));
            line_store.xms_handle = handle;
            line_store.document_lines = XMS_DOCUMENT_LINES;
        } else {
            uint32_t units = 0;
            line_store.editor_block = alloc_largest_block(CONV_EDITOR_BYTES, units);
            line_store.store_in_conventional = -1;
            // The tests use document_lines as the number of the last line. With units - 2, that
            // line ends one unit before the end of the block.
            line_store.document_lines = int16_t(units - 2);
        }
    }
    static pc::MachineConfig config(pc::XmsMode mode) {
        pc::MachineConfig c;
        c.xms = mode;
        return c;
    }
    void fill(uint8_t seed) {
        // Steps of 7 give 80 different byte values, so a line that comes back shifted is noticed.
        for (int i = 0; i < 80; ++i) buffer[i] = uint8_t(seed + i * 7);
    }
};

}  // namespace

class LineStoreForms : public testing::TestWithParam<pc::XmsMode> {};

TEST_P(LineStoreForms, LinesComeBackUnchangedAndApart) {
    StoreFixture f(GetParam());
    const uint32_t last = uint32_t(line_store.document_lines) * 80;
    const uint32_t offsets[] = {0, 80, 65520, last};  // 65520: the line across 64 KB
    // All lines are written before the first is read back, so one that overwrote another would
    // show up.
    for (uint32_t off : offsets) {
        f.fill(uint8_t(off / 80));
        EXPECT_EQ(line_store_put(line_store.xms_handle, f.buffer, 80, off), 1);
    }
    for (uint32_t off : offsets) {
        // Clearing the buffer keeps the bytes of the previous line from passing as the result of
        // this read.
        std::memset(f.buffer, 0, 80);
        EXPECT_EQ(line_store_get(line_store.xms_handle, f.buffer, 80, off), 1);
        for (int i = 0; i < 80; ++i) ASSERT_EQ(f.buffer[i], uint8_t(off / 80 + i * 7)) << off << " byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, LineStoreForms, testing::Values(pc::XmsMode::on, pc::XmsMode::off),
                         [](const auto& info) { return std::string(info.param == pc::XmsMode::on ? "Xms" : "Conventional"); });

TEST(LineStore, ConventionalLinesAreLinearAcross64K) {
    StoreFixture f(pc::XmsMode::off);
    f.fill(1);
    line_store_put(0, f.buffer, 80, 65520);
    uint32_t base = pc::far_linear(line_store.editor_block) + 65520;
    for (uint32_t i = 0; i < 80; ++i) EXPECT_EQ(*pc::linear_ptr(base + i), uint8_t(1 + i * 7));
}

TEST(LineStore, XmsMoveOfOddLengthFails) {
    StoreFixture f(pc::XmsMode::on);
    // An XMS move takes an even byte count, so 79 is refused and the put returns 0.
    EXPECT_EQ(line_store_put(line_store.xms_handle, f.buffer, 79, 0), 0);
}

TEST(AllocLargestBlock, FullRequestWhenItFits) {
    pc::TestMachine m;
    trainer_fixture::install(m);
    uint32_t before = m.memory().largest_free_paragraphs();
    uint32_t units = 0;
    uint32_t block = alloc_largest_block(122880, units);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(units, 1536u);
    // 122880 bytes are 7680 paragraphs of 16 bytes; the one more is the memory control block DOS
    // puts before a block.
    EXPECT_EQ(m.memory().largest_free_paragraphs(), before - 7680 - 1);  // no probe block left behind
    free_block(block);
    EXPECT_EQ(m.memory().largest_free_paragraphs(), before);
}

TEST(AllocLargestBlock, LargestObtainableWhenShort) {
    for (uint32_t free : {50000u, 50008u, 80u, 79u}) {
        pc::MachineConfig c;
        c.conventional_free = free;
        pc::TestMachine m(c);
        trainer_fixture::install(m);
        uint32_t units = 0;
        uint32_t block = alloc_largest_block(122880, units);
        uint32_t paragraphs = free / 16;
        // Memory comes in paragraphs and is counted in units of 80 bytes. 50008 bytes give 3125
        // paragraphs and 625 units; 79 bytes give 4 paragraphs, so a block is returned although
        // units is 0.
        EXPECT_EQ(units, paragraphs * 16 / 80) << free;
        EXPECT_EQ(block != 0, paragraphs > 0) << free;
        EXPECT_EQ(m.memory().largest_free_paragraphs(), 0u) << free;
    }
}

TEST(AllocLargestBlock, NothingAtAll) {
    pc::MachineConfig c;
    c.conventional_free = 0;
    pc::TestMachine m(c);
    trainer_fixture::install(m);
    // Starts at 7 so that the 0 expected below has to be written by the call.
    uint32_t units = 7;
    EXPECT_EQ(alloc_largest_block(204800, units), 0u);
    EXPECT_EQ(units, 0u);
}
