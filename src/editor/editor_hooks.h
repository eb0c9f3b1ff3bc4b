// Where the key handlers hand the sound keys over to the sound board's volume, pan and beat
// tones. Does nothing until those exist.
#pragma once
#include <cstdint>

void sound_key_hook(uint16_t k); // F7, F8 and their Alt forms, Alt+P, Alt+S, Ctrl+F7 to Ctrl+F10
