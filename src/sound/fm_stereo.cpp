/*
 * Steers the channel 0 tone between the two outputs and sounds a second pair of tones on channels
 * 1 and 2. State sits in fm_stereo, while the channel 0 level comes from fm_tone. An OPL3 reaches
 * channels 1 and 2 through the left port, but a two-chip board needs the right port for channel 2.
 * Panning and beat on/off test for a stereo board; the level and pitch functions do not, so
 * callers look at beat_active first.
 */
#include "src/sound/fm_stereo.h"

#include "src/sound/fm_tone.h"
#include "src/sound/sound_board.h"
#include "src/shared/settings.h"

FmStereo fm_stereo;

namespace {
bool stereo_board() { return settings.sound_board_present && sound_board.stereo; }

void beat_level_write() {
    fm_write_left(0x41, uint8_t(fm_stereo.beat_level));
    if (sound_board.opl3) fm_write_left(0x42, uint8_t(fm_stereo.beat_level));
    else fm_write_right(0x42, uint8_t(fm_stereo.beat_level));
}

// Channel 1 (left) or 2 (right) keyed on or off: high byte then low byte, then the level.
void beat_key(int channel, bool on) {
    uint16_t word = channel == 1 ? fm_stereo.beat_left_word : fm_stereo.beat_right_word;
    // Keying off clears just the key-on bit, so the tone releases at the pitch it was playing.
    uint16_t w = on ? uint16_t(word | FM_KEY_ON) : uint16_t(word & ~FM_KEY_ON);
    auto write = (channel == 2 && !sound_board.opl3) ? fm_write_right : fm_write_left;
    write(uint8_t(0xB0 + channel), uint8_t(w >> 8));
    write(uint8_t(0xA0 + channel), uint8_t(w & 0xFF));
    beat_level_write();
}

// Keys channel 2 on as well, so a call while the beat is off would sound the right tone alone.
void beat_pitch_to(int16_t hz) {
    fm_stereo.beat_right_hz = hz;
    fm_stereo.beat_right_word = fm_frequency_word(hz);
    beat_key(2, true);
}
}  // namespace

void fm_pan_step() {
    if (!stereo_board()) return;
    fm_stereo.pan_state = int16_t((fm_stereo.pan_state + 1) % 3);
    if (sound_board.opl3) {
        // Bits 4 and 5 select left and right; bit 0 repeats the connection fm_init set.
        static constexpr uint8_t OUTPUTS[] = {0x31, 0x11, 0x21};  // both, left, right
        fm_write_left(0xC0, OUTPUTS[fm_stereo.pan_state]);
        fm_write_right(0xC0, OUTPUTS[fm_stereo.pan_state]);
        return;
    }
    uint8_t level = uint8_t(fm_tone.tone_level);
    switch (fm_stereo.pan_state) {
    case 0: fm_write_tone(0x40, level); break;
    case 1:
        fm_write_left(0x40, level);
        fm_write_right(0x40, 0xFF);
        break;
    default:
        fm_write_left(0x40, 0xFF);
        fm_write_right(0x40, level);
        break;
    }
}

void fm_beat_on() {
    if (!stereo_board()) return;
    // The words start at 0 and must be computed before keying: 150 Hz gives 1575, halved to 787 in
    // block 2, so 2835.
    fm_stereo.beat_left_word = fm_frequency_word(fm_stereo.beat_left_hz);
    fm_stereo.beat_right_word = fm_frequency_word(fm_stereo.beat_right_hz);
    beat_key(1, true);
    beat_key(2, true);
    beat_level_write();
    fm_stereo.beat_active = -1;
}

void fm_beat_off() {
    if (!stereo_board()) return;
    beat_key(1, false);
    beat_key(2, false);
    fm_stereo.beat_active = 0;
}

void fm_beat_volume_down() {
    // This counts attenuation, so softer means higher; past 63 the value would spill into the
    // register's upper two bits.
    if (fm_stereo.beat_level < 63) ++fm_stereo.beat_level;
    beat_level_write();
}

void fm_beat_volume_up() {
    if (fm_stereo.beat_level > 0) --fm_stereo.beat_level;
    beat_level_write();
}

void fm_beat_pitch_down() { beat_pitch_to(fm_stereo.beat_right_hz > 100 ? int16_t(fm_stereo.beat_right_hz - 1) : int16_t(100)); }

void fm_beat_pitch_up() { beat_pitch_to(fm_stereo.beat_right_hz < 200 ? int16_t(fm_stereo.beat_right_hz + 1) : int16_t(200)); }
