#include "src/sound/fm_setup.h"

#include <cstddef>

#include "src/sound/fm_tone.h"
#include "src/sound/sound_board.h"

namespace {
constexpr uint8_t SECOND_OPERATORS[] = {0x23, 0x24, 0x25, 0x2B, 0x2C, 0x2D, 0x33, 0x34, 0x35};
constexpr uint8_t FIRST_OPERATORS[] = {0x20, 0x21, 0x22, 0x28, 0x29, 0x2A, 0x30, 0x31, 0x32};
constexpr uint8_t SECOND_LEVELS[] = {0x43, 0x44, 0x45, 0x4B, 0x4C, 0x4D, 0x53, 0x54, 0x55};
constexpr uint8_t OTHER_FIRST_LEVELS[] = {0x41, 0x42, 0x48, 0x49, 0x4A, 0x50, 0x51, 0x52};
constexpr uint8_t ENVELOPE_REGS[] = {0x63, 0x64, 0x65, 0x6B, 0x6C, 0x6D, 0x73, 0x74, 0x75,
                                     0x60, 0x61, 0x62, 0x68, 0x69, 0x6A, 0x70, 0x71, 0x72};
// Attack rate 13, decay rates 1 to 5.
constexpr uint8_t ENVELOPE_VALUES[] = {0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD3, 0xD2, 0xD1, 0xD3,
                                       0xD5, 0xD4, 0xD2, 0xD3, 0xD1, 0xD2, 0xD3, 0xD4, 0xD1};
constexpr uint8_t RELEASE_REGS[] = {0x83, 0x84, 0x85, 0x8B, 0x8C, 0x8D, 0x93, 0x94, 0x95,
                                    0x80, 0x81, 0x82, 0x88, 0x89, 0x8A, 0x90, 0x91, 0x92};
// On an OPL3: channel 0 to both outputs, the beat channels 1 left and 2 right.
constexpr uint8_t OPL3_CONNECTIONS[] = {0x31, 0x11, 0x21, 0x31, 0x31, 0x31, 0x31, 0x31, 0x31};

// The same programme for each chip or register array.
void write_programme(void (*write)(uint8_t, uint8_t)) {
    write(0x08, 0x00);
    for (uint8_t r : SECOND_OPERATORS) write(r, 0xE1);  // tremolo, vibrato, sustain, multiplier 1
    for (uint8_t r : FIRST_OPERATORS) write(r, 0x21);   // sustain, multiplier 1
    for (uint8_t r : SECOND_LEVELS) write(r, 0xFF);     // silent
    write(0x40, uint8_t(fm_tone.tone_level));
    for (uint8_t r : OTHER_FIRST_LEVELS) write(r, 0xFF);
    for (size_t i = 0; i < sizeof ENVELOPE_REGS; ++i) write(ENVELOPE_REGS[i], ENVELOPE_VALUES[i]);
    for (uint8_t r : RELEASE_REGS) write(r, 0x0D);  // sustain level 0, release rate 13
    for (uint8_t ch = 0; ch < 9; ++ch) write(uint8_t(0xC0 + ch), sound_board.opl3 ? OPL3_CONNECTIONS[ch] : 0x01);
    for (uint8_t ch = 0; ch < 9; ++ch) write(uint8_t(0xA0 + ch), 0x00);
    for (uint8_t ch = 0; ch < 9; ++ch) write(uint8_t(0xB0 + ch), 0x00);  // all keys off
    write(0xBD, 0x00);
}
}  // namespace

void fm_init() {
    if (!sound_board.stereo) {
        fm_write_tone(0x01, 0x00);
        write_programme(fm_write_tone);
        return;
    }
    fm_write_left(0x01, 0x00);
    if (sound_board.opl3) fm_write_right(0x05, 0x01);  // OPL3 mode
    else fm_write_right(0x01, 0x00);
    write_programme(fm_write_left);
    write_programme(fm_write_right);
}

void fm_shutdown() {
    if (sound_board.opl3) fm_write_right(0x05, 0x00);  // back to OPL2 mode
}
