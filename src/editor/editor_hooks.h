// Where the editor hands over to work that is not built yet: the copy check (F5), the typing
// lag, and the sound keys. Each does nothing until its work exists.
#pragma once
#include <cstdint>

void copy_check_hook();          // F5, Alt+F5: check the copy of the test block
void lag_update_hook();          // a character typed while the lag is being measured
void lag_reset_hook();           // a new test starts its lag counters at 0
void sound_key_hook(uint16_t k); // F7, F8 and their Alt forms, Alt+P, Alt+S, Ctrl+F7 to Ctrl+F10
