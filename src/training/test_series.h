// The series rule: how the speed of a series of timed tests follows each test's result.
#pragma once
#include <cstdint>

constexpr int16_t SERIES_GOES_ON = 0;
constexpr int16_t SERIES_ENDS = -1;

// After a test with the given TEST_ result: TEST_FASTER goes on SPEED_STEP faster (ending after a
// test at SPEED_MAX), TEST_END ends, TEST_SLOWER goes on SPEED_STEP slower (not below
// SPEED_MIN), any other result goes on at the same speed. The speed is left in settings.speed.
int16_t series_after_test(int16_t result);
