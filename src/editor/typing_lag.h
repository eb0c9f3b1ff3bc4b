// Typing lag: for every character typed while a test is sent, how many characters the sender
// is ahead of the typist ("D"), and the running average ("A").
#pragma once
#include <cstdint>

struct TypingLag {
    int16_t lag_keystrokes = 0;
    // Wide enough for thousands of keystrokes with lags of several hundred.
    int32_t lag_sum = 0;
};
extern TypingLag typing_lag;

void lag_reset();
void lag_update();
void lag_show_average();
