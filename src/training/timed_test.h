// The timed copy test: one minute of test text sent while the user copies, the closing sign,
// a finishing minute, then the sent text revealed, the copy checked and the user's key turned
// into a result for the series.
#pragma once
#include <cstdint>

// Test results.
constexpr int16_t TEST_FASTER = 0;
constexpr int16_t TEST_END = 1;
constexpr int16_t TEST_SAME = -1;
constexpr int16_t TEST_SLOWER = -2;
constexpr int16_t TEST_TEXT_OUT_END = -3;

constexpr int16_t FINISHING_TICKS = 12000;  // one minute of 5 ms ticks

struct TimedTest {
    char preamble[8] = {};  // the preamble strings, then each group as it is sent
    // Set when this test opened a block of its own; a full document gives none, and then the
    // test writes nothing into the document.
    int16_t block_open = 0;
};
extern TimedTest timed_test;

int16_t run_timed_test();
int16_t run_finishing_minute();
// final 0: opens the test block and masks the text; 1: reveals it.
void place_sent_text(int16_t final);
