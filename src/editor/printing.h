// Printing the copy document on the first parallel printer through the BIOS, character by
// character with the printer's status read before each one: the line characters become ASCII
// look-alikes, Esc stops a waiting run, and every printer fault asks the user to abort or go on.
#pragma once
#include <cstdint>

// The status byte of int 17h: not busy and selected, every other bit clear.
constexpr uint8_t PRINTER_READY = 0x90;

// Fault kinds, as print_line returns them when the user chose to abort.
constexpr int16_t PRINT_TIME_OUT = 1;
constexpr int16_t PRINT_IO_ERROR = 2;
constexpr int16_t PRINT_OFF_LINE = 3;
constexpr int16_t PRINT_OUT_OF_PAPER = 4;
constexpr int16_t PRINT_USER_ABORT = 5;

void print_all();
void print_selected_area();
// Prints the line in the editor's line buffer (0-terminated, as trim_line leaves it) with CR LF:
// 0 when every byte was printed, or the fault kind the user aborted on.
int16_t print_line();
// Shows the fault's message in the print window and waits for one key: -1 abort (Y), 0 go on.
int16_t printer_error_prompt(int16_t kind);
