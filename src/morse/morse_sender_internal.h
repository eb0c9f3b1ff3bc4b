// The sender's inner steps, each one tick: the element machine, and the counters of a dot, a
// dash, a character gap and a word gap. Each returns 0 while busy and -1 when done. Only the
// sender and its tests call them.
#pragma once
#include <cstdint>

int16_t element_step();
int16_t dot_step();
int16_t dash_step();
int16_t char_gap_step();
int16_t word_gap_step();
