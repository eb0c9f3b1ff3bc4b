// The Morse tone on the FM synthesiser: the register protocol, channel 0's frequency word and
// key-on bit, and its level (F7/F8).
#pragma once
#include <cstdint>

struct FmTone {
    uint16_t tone_word = 0;   // channel 0 F-number and block (key-on bit clear)
    int16_t tone_keyed = 0;   // channel 0 is keyed on
    int16_t tone_level = 10;  // channel 0 attenuation, 0 loudest to 63 softest
};
extern FmTone fm_tone;

constexpr uint16_t FM_KEY_ON = 0x2000;

// The only way an FM register is written: address, 3.35 us, data, 23 us.
void fm_write(uint16_t port, uint8_t reg, uint8_t value);
void fm_write_tone(uint8_t reg, uint8_t value);   // through fm_port
void fm_write_left(uint8_t reg, uint8_t value);   // through left_port
void fm_write_right(uint8_t reg, uint8_t value);  // through right_port

uint16_t fm_frequency_word(int16_t hz);
void fm_tone_set(int16_t hz);
void fm_note_on();
void fm_note_off();
void fm_volume_down();
void fm_volume_up();
