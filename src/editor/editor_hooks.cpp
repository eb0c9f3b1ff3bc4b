#include "src/editor/editor_hooks.h"

#include "src/editor/copy_check.h"
#include "src/editor/typing_lag.h"

// The copy check and the typing lag; the sound keys change nothing until they are built.
void copy_check_hook() { copy_check_block(); }
void lag_update_hook() { lag_update(); }
void lag_reset_hook() { lag_reset(); }
void sound_key_hook(uint16_t k) { (void)k; }
