// The windows of the main screen, built once at start-up and used by every part that pops one
// up, and the pool of characters the tests draw from.
#pragma once
#include <cstdint>

constexpr int16_t TEST_CHARACTER_COUNT = 41;

struct MainScreen {
    int16_t menu_window = -1;
    int16_t test_status_window = -1;
    int16_t trainer_status_window = -1;
    int16_t print_window = -1;
    int16_t overwrite_window = -1;
    int16_t hsm_info_window = -1;
    int16_t hsm_help_window = -1;
    int16_t bad_text_window = -1;
    // A to Z, 0 to 9, then / ? , . = : the pool test text is drawn from.
    int16_t test_characters[TEST_CHARACTER_COUNT] = {};
};
extern MainScreen main_screen;
