// The timed copy test: one minute of test text sent while the user copies, the closing sign,
// a finishing minute, then the sent text revealed, the copy checked and the user's key turned
// into a result for the series.
#pragma once
#include <cstdint>

// One test; its result is one of the TEST_ codes.
int16_t run_timed_test();
