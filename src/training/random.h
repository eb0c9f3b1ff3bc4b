// The program's one pseudo-random generator: 32-bit linear congruential state, 15-bit results.
#pragma once
#include <cstdint>

struct RandomGenerator {
    uint32_t state = 1;
};
extern RandomGenerator random_generator;

int16_t random_draw();  // 0 to 32767
void seed_random();     // from the calendar time
