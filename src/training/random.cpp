#include "src/training/random.h"

#include "pc/pc.h"

RandomGenerator random_generator;

int16_t random_draw() {
    random_generator.state = random_generator.state * 214013u + 2531011u;
    return int16_t((random_generator.state >> 16) & 0x7FFF);
}

// The low 16 bits of the calendar time in seconds; a seed of 1 becomes 2.
void seed_random() {
    auto seed = uint16_t(pc::calendar_time());
    if (seed == 1) seed = 2;
    random_generator.state = seed;
}

int16_t random_in_range(int16_t lo, int16_t hi) {
    int32_t r = random_draw();
    return int16_t(lo + (int32_t(hi - lo + 1) * r) / 32768);
}

// The product needs more than 32 bits for a large n; the division is unsigned.
int32_t random_upto(int32_t n) {
    uint64_t r = uint64_t(random_draw());
    return int32_t(uint64_t(uint32_t(n)) * r / 32767u);
}
