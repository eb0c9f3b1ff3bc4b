// The state of the timed test in progress, shared by its sending, its placing of the sent text
// and its finishing minute.
#pragma once
#include <cstdint>

struct TimedTest {
    char preamble[8] = {};  // the preamble strings, then each group as it is sent
    // Set when this test opened a block of its own; a full document gives none, and then the
    // test writes nothing into the document.
    int16_t block_open = 0;
};
extern TimedTest timed_test;
