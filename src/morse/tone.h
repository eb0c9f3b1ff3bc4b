// The tone switch: the PC speaker through PIT counter 2 and port 61h, or the FM sound board.
#pragma once
#include <cstdint>

constexpr int32_t SPEAKER_CLOCK = 1193060;

void tone_set_frequency(int16_t hz);
void tone_on();
void tone_off();
