#include "src/startup/call_points.h"

#include "src/training/timed_test.h"

// Parts not built yet: each call below does nothing until its part is linked in here.

void call_file_picker_create() {}

int16_t call_run_timed_test() { return run_timed_test(); }

void call_run_text_out(const char* file_name) { (void)file_name; }

void call_print_all() {}

void call_print_selected_area() {}

void call_run_high_speed_morse() {}

int16_t call_file_picker_run(char* dest, const char* pattern) {
    (void)dest;
    (void)pattern;
    return 0;
}

int16_t call_send_step(const char* text, int16_t word_gap_at_end, int16_t show_mode) {
    (void)text;
    (void)word_gap_at_end;
    (void)show_mode;
    return -1;
}
