/*
 * Turns the first argument that starts with "--" into output text, error text and an exit status,
 * then prints both texts; main ends with that status unless it is negative.
 */
#include "pc/host/long_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/visible_text.h"

#ifndef MORZ_VERSION
#define MORZ_VERSION "0"
#endif

namespace pc {

const char* program_version() { return MORZ_VERSION; }

LongOptionAnswer long_option_answer(int argc, const char* const* argv, const ProgramTexts& texts) {
    LongOptionAnswer a;
    for (int i = 1; i < argc; ++i) {
        // Single-dash and plain arguments are passed over; a bare "--" gets through and is
        // answered as unknown, with status 2.
        if (std::strncmp(argv[i], "--", 2) != 0) continue;
        a.status = 0;
        if (std::strcmp(argv[i], "--version") == 0) {
            a.out = std::string(texts.title) + " (morz " + program_version() + " for Linux)\n";
        } else if (std::strcmp(argv[i], "--help") == 0) {
            a.out = texts.help;
        } else {
            std::string name = program_invocation_short_name;
            a.status = 2;
            a.err = name + ": unknown option " + visible_text(argv[i]) + "\n" + texts.usage_line + "\nTry '" + name +
                    " --help' for more information.\n";
        }
        // The first long option decides alone: "--help --version" prints just the help.
        break;
    }
    return a;
}

int answer_long_option(int argc, char** argv, const ProgramTexts& texts) {
    LongOptionAnswer a = long_option_answer(argc, argv, texts);
    std::fputs(a.out.c_str(), stdout);
    std::fputs(a.err.c_str(), stderr);
    return a.status;
}

}  // namespace pc
