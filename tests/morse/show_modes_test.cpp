/*
 * Sends texts in the different show modes and reads the colour text memory at B8000h to see which
 * cells were written. The screen is first filled with dots in attribute 07h, so an untouched cell
 * can be told from a written one. What appears comes from the sent_text buffer, and its place from
 * the running sent_count, which is why tests that send several times set that count back to 0.
 */
#include <gtest/gtest.h>

#include "pc/pc.h"
#include "tests/morse/sender_fixture.h"

namespace {
// Character and attribute of a screen cell.
std::pair<char, int> cell(int row, int col) {
    // A cell is two bytes, character then attribute, with 80 cells to a row: row 1, column 42 lies
    // at (80 + 42) * 2 = 244.
    const uint8_t* p = pc::linear_ptr(0xB8000 + uint32_t(row * 80 + col) * 2);
    return {char(p[0]), p[1]};
}

void fill_screen(uint8_t ch) {
    for (int i = 0; i < 80 * 25; ++i) {
        uint8_t* p = pc::linear_ptr(0xB8000 + uint32_t(i) * 2);
        p[0] = ch;
        p[1] = 0x07;
    }
}
}  // namespace

TEST_F(SenderTest, IndicativeShowsStarsButNeverForASpace) {
    fill_screen('.');
    set_sent_text("A B");
    send("A B", 0, 1);
    EXPECT_EQ(cell(1, 42), std::make_pair('*', 0x0F));
    EXPECT_EQ(cell(1, 43), std::make_pair('.', 0x07));
    EXPECT_EQ(cell(1, 44), std::make_pair('*', 0x0F));
}

TEST_F(SenderTest, FullAndNoShowWriteNothing) {
    // Modes 1 to 4 are the ones that write something in the other tests; these values lie outside
    // them.
    for (int16_t mode : {0, -1, 7}) {
        fill_screen('.');
        set_sent_text("AB");
        send("AB", 0, mode);
        EXPECT_EQ(cell(1, 42), std::make_pair('.', 0x07)) << mode;
        EXPECT_EQ(cell(1, 43), std::make_pair('.', 0x07)) << mode;
    }
}

TEST_F(SenderTest, OneShotKeepsOnlyTheLastMaskLengthCharactersVisible) {
    fill_screen('.');
    // With a length of 5, index 5 (F) masks index 0 and index 6 (G) masks index 1, so C to G stay
    // readable. The masked cells also drop from attribute 0Fh to 07h.
    settings.mask_length = 5;
    set_sent_text("ABCDEFG");
    send("ABCDEFG", 0, 4);
    // Group layout: indices 0-4 at columns 42-46, 5 and 6 at 48 and 49.
    EXPECT_EQ(cell(1, 42), std::make_pair('*', 0x07));
    EXPECT_EQ(cell(1, 43), std::make_pair('*', 0x07));
    EXPECT_EQ(cell(1, 44), std::make_pair('C', 0x0F));
    EXPECT_EQ(cell(1, 46), std::make_pair('E', 0x0F));
    EXPECT_EQ(cell(1, 48), std::make_pair('F', 0x0F));
    EXPECT_EQ(cell(1, 49), std::make_pair('G', 0x0F));
}

TEST_F(SenderTest, OneShotMasksAgainAfterASpaceOnlyInTheTextLayout) {
    settings.mask_length = 1;
    struct Case {
        int16_t text_out_active;
        char first;  // index 0 at the end: masked by the space's turn only in the text layout
    };
    // With a length of 1, character k masks k - 1. The space at index 1 would mask A, and B at
    // index 2 reaches back only to the space. So if the space's turn masks nothing, A stays.
    for (Case c : {Case{-1, '*'}, Case{0, 'A'}}) {
        SCOPED_TRACE(c.text_out_active);
        fill_screen('.');
        // Without this the second round would go on at index 3, in column 45.
        morse_sender.sent_count = 0;
        settings.text_out_active = c.text_out_active;
        set_sent_text("A B");
        send("A B", 0, 4);
        EXPECT_EQ(cell(1, 42).first, c.first);
        EXPECT_EQ(cell(1, 43).first, '.');  // the space is never written over
        EXPECT_EQ(cell(1, 44), std::make_pair('B', 0x0F));
    }
}

TEST_F(SenderTest, PartialAndNoneWriteOffScreenLinesIntoTheStore) {
    uint32_t units = 0;
    line_store.store_in_conventional = -1;
    line_store.editor_block = alloc_largest_block(80 * 100, units);
    ASSERT_NE(line_store.editor_block, 0u);
    editor.line_buffer = pc::far_ptr(pc::data_alloc(100));
    uint8_t line[80];
    for (uint8_t& b : line) b = ' ';
    for (int n = 0; n < 100; ++n) line_store_put(0, line, 80, uint32_t(n) * 80);

    for (int16_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        fill_screen('.');
        morse_sender.sent_count = 0;
        editor.test_first_line = 40;
        // A line's row is line - top_line + 1, here 41, while the last row is 24.
        editor.top_line = 0;  // line 40 lies below the screen
        set_sent_text("XY");
        send("XY", 0, mode);
        uint8_t got[80];
        line_store_get(0, got, 80, 40 * 80);
        EXPECT_EQ(got[42], 'X');
        EXPECT_EQ(got[43], 'Y');
        EXPECT_EQ(got[44], ' ');
        for (int row = 0; row < 25; ++row) EXPECT_EQ(cell(row, 42).first, '.');

        // On screen the characters go to the screen only.
        morse_sender.sent_count = 0;
        editor.top_line = 35;  // line 40 is row 6
        set_sent_text("PQ");
        send("PQ", 0, mode);
        EXPECT_EQ(cell(6, 42), std::make_pair('P', 0x0F));
        EXPECT_EQ(cell(6, 43), std::make_pair('Q', 0x0F));
        // The store still holds the X from the first half; a P here would mean that a visible
        // character had been stored as well.
        line_store_get(0, got, 80, 40 * 80);
        EXPECT_EQ(got[42], 'X');
    }
}

TEST_F(SenderTest, ShowsTheSentTextBufferNotTheTextArgument) {
    fill_screen('.');
    set_sent_text("KM");
    send("EE", 0, 3);
    EXPECT_EQ(cell(1, 42).first, 'K');
    EXPECT_EQ(cell(1, 43).first, 'M');
}
