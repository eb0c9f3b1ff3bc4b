#include <gtest/gtest.h>

#include "tests/morse/sender_fixture.h"

#include "src/morse/morse_sender_internal.h"
#include "src/startup/program_state.h"

TEST_F(SenderTest, TickCountsOfTexts) {
    struct Case {
        const char* text;
        int16_t word_gap_at_end;
        int16_t cs, ws;
        std::vector<int> runs;
        int end_call;
    };
    const Case cases[] = {
        {"E", 0, 3, 7, {6, -18}, 25},
        {"E", -1, 3, 7, {6, -42}, 49},
        {"", 0, 3, 7, {-12}, 13},
        {"", -1, 3, 7, {-36}, 37},
        // The worked example: first dash calls 1-18, element machine done on 25, second dash from 37.
        {"TT", 0, 3, 7, {18, -18, 18, -18}, 73},
        // 54 silent ticks across the space: 9 dot units, not 7.
        {"A B", 0, 3, 7, {6, -6, 18, -54, 18, -6, 6, -6, 6, -6, 6, -18}, 157},
        // cs = 1: the character gap is the element gap; ws = 1: a space adds nothing more.
        {"ET", 0, 1, 7, {6, -6, 18, -6}, 37},
        {"E E", 0, 3, 1, {6, -18, 6, -18}, 49},
        // A character without Morse: no tone, (cs - 1) * 6 more silence.
        {"E*E", 0, 3, 7, {6, -30, 6, -18}, 61},
        // PARIS with its word gap is 50 dot units.
        {"PARIS", -1, 3, 7, {}, 301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" cs=" + std::to_string(c.cs) + " ws=" + std::to_string(c.ws));
        settings.char_space = c.cs;
        settings.word_space = c.ws;
        SendTrace t = send(c.text, c.word_gap_at_end);
        EXPECT_EQ(t.end_call, c.end_call);
        if (!c.runs.empty()) {
            EXPECT_EQ(t.runs, c.runs);
        }
        EXPECT_FALSE(tone());
        // Idle again: every counter back at 0.
        EXPECT_EQ(morse_sender.send_state, SEND_FETCH);
        EXPECT_EQ(morse_sender.element_state, ELEMENT_IDLE);
        EXPECT_EQ(morse_sender.text_position, 0);
        EXPECT_EQ(morse_sender.dot_count + morse_sender.dash_count + morse_sender.char_gap_count +
                      morse_sender.word_gap_count + morse_sender.element_bit_count,
                  0);
    }
}

TEST_F(SenderTest, CountersReturnMinusOneOnTheCallAfterTheirLimit) {
    settings.char_space = 3;
    settings.word_space = 7;
    struct Case {
        int16_t (*step)();
        int limit;
    };
    const Case cases[] = {{dot_step, 6}, {dash_step, 18}, {char_gap_step, 12}, {word_gap_step, 36}};
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < c.limit; ++i) ASSERT_EQ(c.step(), 0);
            EXPECT_EQ(c.step(), -1);
        }
    }
}

TEST_F(SenderTest, CountsSentCharactersAndSpaces) {
    send("AB CD", 0);
    EXPECT_EQ(morse_sender.sent_count, 5);
}

TEST_F(SenderTest, SentTextPlaces) {
    editor.test_first_line = 7;
    struct Case {
        int16_t k;
        int16_t group_line, group_col, text_line, text_col;
    };
    const Case cases[] = {
        {0, 7, 42, 7, 42}, {4, 7, 46, 7, 46}, {5, 7, 48, 7, 47}, {29, 7, 76, 7, 71},
        {30, 8, 42, 7, 72}, {35, 8, 48, 7, 77}, {36, 8, 49, 8, 42}, {61, 9, 43, 8, 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        int16_t line = 0, col = 0;
        settings.test_mode = 0;
        settings.text_out_active = 0;
        sent_text_place(c.k, line, col);
        EXPECT_EQ(line, c.group_line);
        EXPECT_EQ(col, c.group_col);
        settings.test_mode = 4;
        sent_text_place(c.k, line, col);
        EXPECT_EQ(line, c.text_line);
        EXPECT_EQ(col, c.text_col);
        settings.test_mode = 2;
        settings.text_out_active = -1;
        sent_text_place(c.k, line, col);
        EXPECT_EQ(line, c.text_line);
        EXPECT_EQ(col, c.text_col);
    }
}

TEST_F(SenderTest, DocumentLimitStopsBeforeTheCharacterThatCrossesIt) {
    line_store.document_lines = 2;
    editor.test_first_line = 2;
    morse_sender.sent_count = 29;  // index 29 is still on line 2; index 30 would be on line 3
    set_sent_text("");
    sent_text.text[29] = 'Q';
    sent_text.text[30] = 'R';
    SendTrace t = send("EEEE", 0, 3);
    // First E: tone 1-6, done on 13, character gap to 24; second E: tone 25-30, done on 37.
    EXPECT_EQ(t.end_call, 37);
    EXPECT_EQ(t.runs, (std::vector<int>{6, -18, 6, -6}));
    EXPECT_EQ(morse_sender.sent_count, 30);
    EXPECT_EQ(screen_get_char(3, 76), 'Q');  // index 29: line 2, screen row 3
    EXPECT_NE(screen_get_char(4, 42), 'R');  // index 30 is neither shown nor counted
    EXPECT_FALSE(tone());
    // The next text starts at its first character: T is one dash.
    line_store.document_lines = 1000;
    t = send("T", 0);
    EXPECT_EQ(t.runs, (std::vector<int>{18, -18}));
    EXPECT_EQ(t.end_call, 37);
}

TEST_F(SenderTest, TextOverwrittenWhileItIsSent) {
    char text[16] = "EEEEE";
    // Two E's, then the sender fetches the third: stop inside the second character gap.
    for (int call = 0; call < 40; ++call) ASSERT_EQ(send_step(text, 0, -1), 0);
    ASSERT_EQ(morse_sender.text_position, 2);
    std::strcpy(text, "EETTT");  // longer: goes on at position 2 with a dash
    SendTrace t = send(text, 0);
    EXPECT_EQ(t.runs.front(), -8);  // the rest of the gap (calls 41-48)
    EXPECT_EQ(t.runs[1], 18);

    program_state_reset();
    morse_table_build();
    line_store.document_lines = 1000;
    std::strcpy(text, "EEEEE");
    for (int call = 0; call < 40; ++call) ASSERT_EQ(send_step(text, 0, -1), 0);
    std::strcpy(text, "T");  // shorter: position 2 lies beyond the new end, the stale bytes behind the NUL are not sent
    t = send(text, 0);
    EXPECT_EQ(t.runs, (std::vector<int>{-8 - 12}));  // rest of the character gap, then the closing gap
    EXPECT_EQ(t.end_call, 21);
}

TEST_F(SenderTest, AbandonSilencesAndTheNextTextStartsAtItsBeginning) {
    for (int call = 0; call < 10; ++call) ASSERT_EQ(send_step("TTT", -1, -1), 0);
    ASSERT_TRUE(tone());
    send_abandon();
    EXPECT_FALSE(tone());
    EXPECT_EQ(morse_sender.send_state, SEND_FETCH);
    EXPECT_EQ(morse_sender.text_position, 0);
    EXPECT_EQ(morse_sender.element_state, ELEMENT_IDLE);
    EXPECT_EQ(morse_sender.element_bits, 0);
    EXPECT_EQ(morse_sender.dash_count, 0);
    SendTrace t = send("E", 0);
    EXPECT_EQ(t.runs, (std::vector<int>{6, -18}));
    EXPECT_EQ(t.end_call, 25);
}
