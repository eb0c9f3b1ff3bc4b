#include "src/morse/tone.h"

#include "pc/pc.h"
#include "src/shared/settings.h"
#include "src/sound/fm_tone.h"

void tone_set_frequency(int16_t hz) {
    if (settings.sound_board_present) {
        fm_tone_set(hz);
        return;
    }
    int32_t divisor = SPEAKER_CLOCK / int32_t(hz);
    // Below 19 Hz the divisor does not fit the 16-bit counter: a count of 0 (65536) plays the
    // lowest tone it can make.
    if (divisor > 0xFFFF) divisor = 0;
    pc::outp(0x43, 0xB6);
    pc::outp(0x42, uint8_t(divisor & 0xFF));
    pc::outp(0x42, uint8_t((divisor >> 8) & 0xFF));
}

void tone_on() {
    if (settings.sound_board_present) {
        fm_note_on();
        return;
    }
    pc::outp(0x61, uint8_t(pc::inp(0x61) | 0x03));
}

void tone_off() {
    if (settings.sound_board_present) {
        fm_note_off();
        return;
    }
    pc::outp(0x61, uint8_t(pc::inp(0x61) & ~0x03));
}
