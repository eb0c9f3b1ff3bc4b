#include "src/editor/editor_hooks.h"

// The sound board's volume, pan and beat tones are not built yet: these keys change nothing.
void sound_key_hook(uint16_t k) { (void)k; }
