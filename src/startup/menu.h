// The main menu: settings changed in place, saving, printing, practice, and what the main loop
// does next.
#pragma once
#include <cstdint>

#include "src/shared/result_codes.h"

constexpr int16_t MENU_ITEMS = 17;

struct MenuState {
    int16_t selected = 1;
    char scratch[11] = {};     // every entry field of the menu types into this
    char echo_text[2] = {};    // the character sent as Morse echo
    int16_t redraw = 0;
    int16_t close = 0;
    int16_t result = MENU_NONE;
};
extern MenuState menu_state;

// One of the MENU_ codes.
int16_t run_menu();
void show_menu_values();
