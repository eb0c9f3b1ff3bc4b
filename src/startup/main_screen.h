// The main screen: the top line with its indicators, the function-key status line, the bar
// between copy and sent text, and the pop-up windows built once at start-up.
#pragma once
#include <cstdint>

constexpr int16_t TEST_CHARACTER_COUNT = 41;
constexpr uint8_t ATTR_NORMAL = 0x07;
constexpr uint8_t ATTR_REVERSE = 0x70;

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

// The 17 menu labels, row 1 to 17 of the menu window.
extern const char* const MENU_LABELS[17];

void setup_windows();
void draw_main_screen();
void show_document_name();
void show_speed();
void show_auto_space();
void show_bank_and_capacity();
// "F1:Menu" on the status line: 70h while editing, 07h while a test series or Text Out runs.
void show_menu_key(uint8_t attr);
