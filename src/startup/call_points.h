// Where the main screen, the main loop and the menu call into parts of the trainer that are
// built separately: the timed test, Text Out, printing, High Speed Morse practice and the
// file picker. Each forwards to its part; while a part is not built, its call does nothing
// (the comments below say what it returns then).
#pragma once
#include <cstdint>

void call_file_picker_create();
// The next test of a series; 1 (end the series) while there is no timed test.
int16_t call_run_timed_test();
void call_run_text_out(const char* file_name);
void call_print_all();
void call_print_selected_area();
void call_run_high_speed_morse();
// non-zero when a file was chosen into dest; 0 when none matched or the user left with Esc.
int16_t call_file_picker_run(char* dest, const char* pattern);
