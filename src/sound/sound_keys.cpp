#include "src/sound/sound_keys.h"

#include "src/screen/keyboard.h"
#include "src/shared/settings.h"

namespace {
// The sound board's volume, pan and beat tones are not built yet: the keys change nothing.
void apply_sound_key(uint16_t k) { (void)k; }
}  // namespace

bool sound_key(uint16_t k) {
    switch (k) {
    case KEY_F7:
    case KEY_F8:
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
