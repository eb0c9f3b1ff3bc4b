// The command line: the document's name and the start-up switches.
#pragma once
#include <cstdint>

struct CommandLine {
    int16_t sound_card_disabled = 0;  // -BEEP
};
extern CommandLine command_line;

void parse_command_line(int argc, char** argv);
// Prints the usage text and ends with the status (0 when asked for, 2 for a refused line).
[[noreturn]] void print_usage(int status);
