// The main screen: the top line with its indicators, the function-key status line, the bar
// between copy and sent text, and the pop-up windows built once at start-up.
#pragma once
#include <cstdint>

// The 17 menu labels, row 1 to 17 of the menu window.
extern const char* const MENU_LABELS[17];

void setup_windows();
void draw_main_screen();
