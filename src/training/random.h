// The program's one pseudo-random generator: 32-bit linear congruential state, 15-bit results.
#pragma once
#include <cstdint>

struct RandomGenerator {
    uint32_t state = 1;
};
extern RandomGenerator random_generator;

int16_t random_draw();  // 0 to 32767
void seed_random();     // from the calendar time

// lo to hi inclusive (lo <= hi), each value with about equal chance.
int16_t random_in_range(int16_t lo, int16_t hi);
// 0 to n inclusive; n itself only for the largest draw.
int32_t random_upto(int32_t n);
