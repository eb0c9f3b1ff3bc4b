// The finishing minute after the closing sign: the user completes his copy while a countdown
// runs, the sent text is revealed and checked, and his key becomes the test's result.
#pragma once
#include <cstdint>

constexpr int16_t FINISHING_TICKS = 12000;  // one minute of 5 ms ticks

// One of the TEST_ codes.
int16_t run_finishing_minute();
