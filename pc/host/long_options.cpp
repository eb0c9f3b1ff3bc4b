#include "pc/host/long_options.h"

#include <cstdio>
#include <cstring>

#ifndef MORZ_VERSION
#define MORZ_VERSION "0"
#endif

namespace pc {

namespace {
constexpr const char kLinuxOptions[] =
    "--help   : show this text.\n"
    "--version: show the version.\n\n"
    "The trainer runs in a terminal of at least 80 x 25 characters, or in a window of its\n"
    "own with MORZ_SCREEN=window, and keeps its files in the current directory.\n"
    "The manual: man morz.\n";
}  // namespace

const char* program_version() { return MORZ_VERSION; }

int answer_long_option(int argc, char** argv, const char* title, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s (morz %s for Linux)\n", title, program_version());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            while (*usage == '\n') ++usage;  // no blank lines above the first line
            std::printf("%s%s", usage, kLinuxOptions);
            return 0;
        }
    }
    return -1;
}

}  // namespace pc
