#include "pc/host/long_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/host/visible_text.h"

#ifndef MORZ_VERSION
#define MORZ_VERSION "0"
#endif

namespace pc {

const char* program_version() { return MORZ_VERSION; }

int answer_long_option(int argc, char** argv, const ProgramTexts& texts) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0) continue;
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s (morz %s for Linux)\n", texts.title, program_version());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(texts.help.c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "%s: unknown option %s\n%s\nTry '%s --help' for more information.\n", program_invocation_short_name,
                     visible_text(argv[i]).c_str(), texts.usage_line, program_invocation_short_name);
        return 2;
    }
    return -1;
}

}  // namespace pc
