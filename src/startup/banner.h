// The program's title line and its usage text, as the start-up and the command line print them.
#pragma once

inline constexpr char kTitleLine[] = "MOR Trainer Ver 1.21";

inline constexpr char kUsageText[] =
    "\n\nUsage:    MORZ [filename][-BEEP][-S][-Axxx][-?|-H|/?|/H]\n\n"
    "-BEEP: disable sound card.\n"
    "-S   : enable ALT+Function key for security.\n"
    "-Axxx: ignore sound card check routine\n"
    "       and force its base address to xxx.\n"
    "xxx(base address): 220,240,260,280,210,230,250,388\n\n"
    "Example:  MORZ\n"
    "          MORZ QA1XYZ\n"
    "          MORZ QB3XYZ -S\n"
    "          MORZ QC1XYZ -BEEP\n"
    "          MORZ -A220\n\n";
