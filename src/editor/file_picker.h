// The file name picker: the names of the current directory that match a DOS wildcard pattern,
// listed in a small framed window, one chosen with the arrow keys and Enter.
#pragma once
#include <cstdint>

constexpr int16_t FILE_NAME_SIZE = 13;  // an 8.3 name of up to 12 characters and its NUL
constexpr int16_t FILE_PICKER_ROWS = 8; // names visible at once

struct FilePicker {
    int16_t file_picker_window = -1;
};
extern FilePicker file_picker;

int16_t file_picker_create();
// -1 when a name was chosen and copied into dest (13 bytes or more); 0 when no file matched
// or the user pressed Esc (dest is left as it was).
int16_t file_picker_run(char* dest, const char* pattern);
// The number of ordinary files that match, or -1 when none does.
int16_t count_matching_files(const char* pattern);
int16_t file_picker_list(char* dest, const char* pattern, int16_t count);
