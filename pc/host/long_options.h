// The two options every Linux program answers before it starts: --help and --version. They
// are looked for before the machine is built, so that they print plainly in any terminal, in
// a pipe, or in a terminal too small for the screen, and touch nothing else.
#pragma once

namespace pc {

// The version of this build (the project's version).
const char* program_version();

// When an argument is exactly "--help" or "--version", prints the usage text (help) or one
// line of the title and the version on standard output and returns 0, the exit status; -1
// when there is neither. The first of the two on the line wins.
int answer_long_option(int argc, char** argv, const char* title, const char* usage);

}  // namespace pc
