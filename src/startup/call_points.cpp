#include "src/startup/call_points.h"

#include "src/training/high_speed_morse.h"
#include "src/editor/file_picker.h"
#include "src/editor/printing.h"
#include "src/training/text_out.h"
#include "src/training/timed_test.h"

// A part not built yet has a call here that does nothing; the others forward.

void call_file_picker_create() { file_picker_create(); }

int16_t call_run_timed_test() { return run_timed_test(); }

void call_run_text_out(const char* file_name) { run_text_out(file_name); }

void call_print_all() { print_all(); }

void call_print_selected_area() { print_selected_area(); }

void call_run_high_speed_morse() { run_high_speed_morse(); }

int16_t call_file_picker_run(char* dest, const char* pattern) { return file_picker_run(dest, pattern); }
