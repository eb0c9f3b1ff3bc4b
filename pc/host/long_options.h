// The long options a Linux program answers before it starts: --help and --version, and any
// other word that begins with "--" refused as an unknown option. They are looked at before the
// machine is built, so that they print plainly in any terminal, in a pipe, or in a terminal too
// small for the screen, and touch nothing else.
#pragma once
#include <string>

namespace pc {

// The version of this build (the project's version).
const char* program_version();

struct ProgramTexts {
    const char* title;       // --version: "title (morz VERSION for Linux)"
    const char* usage_line;  // "Usage: ..." under the refusal of an unknown option
    std::string help;        // --help
};

// What the long options on a line ask for: the exit status (-1 when no argument begins with
// "--": the program goes on) and what goes to standard output and standard error.
struct LongOptionAnswer {
    int status = -1;
    std::string out, err;
};

// The first argument that begins with "--" decides: "--help" gives the help and "--version"
// the version on standard output (status 0); any other is an unknown option: one line on
// standard error, the usage line and where the help is, status 2.
LongOptionAnswer long_option_answer(int argc, const char* const* argv, const ProgramTexts& texts);

// The same, printed; returns the status.
int answer_long_option(int argc, char** argv, const ProgramTexts& texts);

}  // namespace pc
