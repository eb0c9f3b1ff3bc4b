/*
 * Maps key codes to calls on the FM tone and stereo functions: sound_key decides whether a key
 * belongs here, and apply_sound_key carries it out.
 */
#include "src/sound/sound_keys.h"

#include "src/screen/keyboard.h"
#include "src/shared/settings.h"
#include "src/sound/fm_stereo.h"
#include "src/sound/fm_tone.h"

namespace {
// The pan and beat operations test for a stereo board themselves; volume needs a board.
void apply_sound_key(uint16_t k) {
    switch (k) {
    case KEY_F7:
    case KEY_ALT_F7:
        if (settings.sound_board_present) fm_volume_down();
        break;
    case KEY_F8:
    case KEY_ALT_F8:
        if (settings.sound_board_present) fm_volume_up();
        break;
    case KEY_ALT_P:
        if (fm_stereo.beat_active) fm_beat_off();
        else fm_beat_on();
        break;
    case KEY_ALT_S: fm_pan_step(); break;
    case KEY_CTRL_F7:
        // fm_beat_on sets beat_active only after its stereo test, so this check also keeps the
        // level and pitch keys from writing to a board without stereo.
        if (fm_stereo.beat_active) fm_beat_volume_down();
        break;
    case KEY_CTRL_F8:
        if (fm_stereo.beat_active) fm_beat_volume_up();
        break;
    case KEY_CTRL_F9:
        if (fm_stereo.beat_active) fm_beat_pitch_down();
        break;
    case KEY_CTRL_F10:
        if (fm_stereo.beat_active) fm_beat_pitch_up();
        break;
    default: break;
    }
}
}  // namespace

bool sound_key(uint16_t k) {
    switch (k) {
    case KEY_F7:
    case KEY_F8:
        // With alt_function_keys set, a plain F7 or F8 changes nothing yet still returns true, so
        // the caller does not treat it as an unknown key.
        if (!settings.alt_function_keys) apply_sound_key(k);
        return true;
    case KEY_ALT_F7:
    case KEY_ALT_F8:
    case KEY_ALT_P:
    case KEY_ALT_S:
    case KEY_CTRL_F7:
    case KEY_CTRL_F8:
    case KEY_CTRL_F9:
    case KEY_CTRL_F10:
        apply_sound_key(k);
        return true;
    default:
        return false;
    }
}
