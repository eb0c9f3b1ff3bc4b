// The sound board found at start-up: its ports and kind, and the short PIT busy-wait used
// between its port accesses.
#pragma once
#include <cstdint>

struct SoundBoard {
    int16_t base_port = 0;
    int16_t fm_port = 0x388;   // address port of the FM pair that carries the Morse tone
    int16_t left_port = 0;     // left chip, or the OPL3's first register array
    int16_t right_port = 0;    // right chip, or the OPL3's second register array
    int16_t mixer_port = 0;
    int16_t stereo = 0;        // a mixer answered
    int16_t opl3 = 0;
    uint16_t forced_base_port = 0;  // chosen with -Axxx; 0 for none
};
extern SoundBoard sound_board;

constexpr uint16_t ADLIB_PORT = 0x388;

// Returns after at least units mode-3 counter steps of PIT counter 0.
void pit_delay(uint32_t units);

// Finds the board (forced port, BLASTER, or a probe of the seven base ports), fills
// sound_board and prints its one line; -1 when a board is taken into use, else 0.
int16_t sound_board_detect();
// -1 when a DSP answers the reset at base.
int16_t dsp_reset_probe(uint16_t base);
// -1 when mixer register 04h holds a changed value (and it is put back).
int16_t mixer_probe();
uint8_t mixer_read(uint8_t reg);
void mixer_write(uint8_t reg, uint8_t value);
