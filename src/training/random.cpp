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
