// The command line: the document's name and the start-up switches.
#pragma once
#include <cstdint>

struct CommandLine {
    int16_t sound_card_disabled = 0;  // -BEEP
};
extern CommandLine command_line;

void parse_command_line(int argc, char** argv);
[[noreturn]] void print_usage();
