/*
 * Plays the tone on channel 0 by writing its frequency, key-on bit and level. fm_tone keeps the
 * last values, since each write sends a whole register. A pitch has to be set with fm_tone_set
 * before fm_note_on can sound it.
 */
#include "src/sound/fm_tone.h"

#include "pc/pc.h"
#include "src/sound/sound_board.h"

FmTone fm_tone;

void fm_write(uint16_t port, uint8_t reg, uint8_t value) {
    pc::outp(port, reg);
    // The chip needs this pause to latch the address, and the longer one below to take the data.
    pit_delay(8);
    pc::outp(uint16_t(port + 1), value);
    pit_delay(55);
}

void fm_write_tone(uint8_t reg, uint8_t value) { fm_write(uint16_t(sound_board.fm_port), reg, value); }
void fm_write_left(uint8_t reg, uint8_t value) { fm_write(uint16_t(sound_board.left_port), reg, value); }
void fm_write_right(uint8_t reg, uint8_t value) { fm_write(uint16_t(sound_board.right_port), reg, value); }

// F-number = hz * 2^(20 - block) / 49716 with 2^19 / 49716 taken as 21/2. Above 6241 Hz the
// block would need a fourth bit that falls into key-on: the highest word, 1FFFh, is played.
uint16_t fm_frequency_word(int16_t hz) {
    // For 800 Hz, d is 8400 and four halvings bring it to 525 in block 5, giving 5645.
    int32_t d = int32_t(hz) * 21 / 2;
    int32_t block = 1;
    while (d > 1023) {
        d /= 2;
        ++block;
    }
    if (block > 7) return 0x1FFF;
    return uint16_t(d + block * 1024);
}

void fm_tone_set(int16_t hz) {
    fm_tone.tone_word = fm_frequency_word(hz);
    // Register B0h holds the key-on bit beside the pitch bits, so a pitch change must carry the
    // current key state or it would cut a sounding tone.
    uint16_t w = fm_tone.tone_keyed ? uint16_t(fm_tone.tone_word | FM_KEY_ON) : uint16_t(fm_tone.tone_word & ~FM_KEY_ON);
    fm_write_tone(0xB0, uint8_t(w >> 8));
    fm_write_tone(0xA0, uint8_t(w & 0xFF));
}

void fm_note_on() {
    fm_tone.tone_keyed = -1;
    fm_write_tone(0xB0, uint8_t(uint16_t(fm_tone.tone_word | FM_KEY_ON) >> 8));
}

void fm_note_off() {
    fm_tone.tone_keyed = 0;
    fm_write_tone(0xB0, uint8_t(uint16_t(fm_tone.tone_word & 0x1FFF) >> 8));
}

void fm_volume_down() {
    if (fm_tone.tone_level < 63) ++fm_tone.tone_level;
    fm_write_tone(0x40, uint8_t(fm_tone.tone_level));
}

void fm_volume_up() {
    if (fm_tone.tone_level > 0) --fm_tone.tone_level;
    fm_write_tone(0x40, uint8_t(fm_tone.tone_level));
}
