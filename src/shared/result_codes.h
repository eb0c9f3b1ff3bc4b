// The result codes that pass between the parts: what a step of the copy editor reports, what the
// main menu asks the main loop to do next, and how a timed test ended.
#pragma once
#include <cstdint>

// editor_step: a key for its caller, or nothing.
constexpr int16_t EDITOR_ESC = 1;
constexpr int16_t EDITOR_NOTHING = 0;
constexpr int16_t EDITOR_TEST_FASTER = -1;   // Tab, in the finishing minute
constexpr int16_t EDITOR_TEST_SAME = -2;     // Shift+Tab, in the finishing minute
constexpr int16_t EDITOR_TEST_SLOWER = -3;   // Alt+F10 or Ctrl+Tab
constexpr int16_t EDITOR_MENU_REQUEST = -4;  // F1 or Alt+F1

// run_menu: what the main loop does next.
constexpr int16_t MENU_NONE = 0;
constexpr int16_t MENU_TEST = 1;
constexpr int16_t MENU_QUIT = 2;
constexpr int16_t MENU_TEXT_OUT = 3;

// run_timed_test: how the series goes on.
constexpr int16_t TEST_FASTER = 0;
constexpr int16_t TEST_END = 1;
constexpr int16_t TEST_SAME = -1;
constexpr int16_t TEST_SLOWER = -2;
constexpr int16_t TEST_TEXT_OUT_END = -3;
