// The stereo board's extras: the Morse tone to the left, the right or both outputs (Alt+S),
// and the beat tones, a steady 150 Hz on the left and 100 to 200 Hz on the right (Alt+P,
// Ctrl+F7 to Ctrl+F10).
#pragma once
#include <cstdint>

struct FmStereo {
    int16_t pan_state = 0;       // 0 both outputs, 1 left only, 2 right only
    int16_t beat_left_hz = 150;  // never changed
    int16_t beat_right_hz = 146; // 100 to 200
    uint16_t beat_left_word = 0;
    uint16_t beat_right_word = 0;
    int16_t beat_active = 0;
    int16_t beat_level = 10;     // attenuation of both beat tones, 0 to 63
};
extern FmStereo fm_stereo;

void fm_pan_step();
void fm_beat_on();
void fm_beat_off();
void fm_beat_volume_down();
void fm_beat_volume_up();
void fm_beat_pitch_down();
void fm_beat_pitch_up();
