// The sound board found at start-up: its ports and kind, and the short PIT busy-wait used
// between its port accesses.
#pragma once
#include <cstdint>

struct SoundBoard {
    int16_t base_port = 0;
    int16_t fm_port = 0x388;   // address port of the FM pair that carries the Morse tone
    int16_t left_port = 0;
    int16_t right_port = 0;
    int16_t mixer_port = 0;
    int16_t stereo = 0;
    int16_t opl3 = 0;
};
extern SoundBoard sound_board;

// Returns after at least units mode-3 counter steps of PIT counter 0.
void pit_delay(uint32_t units);
