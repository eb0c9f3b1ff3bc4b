// The program's own environment variables and the one rule for their values: unset, each
// takes its default; a value the program cannot take ends it at the start, before the screen
// is touched, with one line on standard error that names the variable, the value and the
// accepted forms, and exit status 2. A new variable is one more entry in the table.
#pragma once
#include <span>
#include <string>

namespace pc {

struct EnvVariable {
    const char* name;
    const char* accepted;  // the accepted forms, as the refusal and --help list them
    const char* meaning;   // a few words for --help
    bool (*accepts)(const char* value);  // the reader's own test; value is never null
    // Where the value is a list: which part of it is refused and what that part should be
    // (named in the refusal after the value in place of the accepted forms); null otherwise.
    std::string (*refused_part)(const char* value) = nullptr;
};

// Every MORZ_ variable, in the order --help lists them.
std::span<const EnvVariable> env_variables();

// The line refusing a value ("" when the value is accepted or unset), without the program's
// name and the line end.
std::string env_refusal(const EnvVariable& v, const char* value);

// Checks every variable in the environment; the first refused one is reported and the program
// ends with status 2.
void check_environment();

}  // namespace pc
