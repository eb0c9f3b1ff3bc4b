// The sound keys, applied alike by the menu, High Speed Morse practice and both editor
// variants: F7/F8 volume (their plain forms ignored with -S), Alt+S pan, Alt+P beat tones,
// Ctrl+F7 to Ctrl+F10 beat level and pitch.
#pragma once
#include <cstdint>

// True when k is a sound key: it has been acted on, or ignored as -S asks.
bool sound_key(uint16_t k);
