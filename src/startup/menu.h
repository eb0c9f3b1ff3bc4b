// The main menu: settings changed in place, saving, printing, practice, and what the main loop
// does next.
#pragma once
#include <cstdint>

constexpr int16_t MENU_NONE = 0;
constexpr int16_t MENU_TEST = 1;
constexpr int16_t MENU_QUIT = 2;
constexpr int16_t MENU_TEXT_OUT = 3;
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

int16_t run_menu();
void show_menu_values();
