// The command line of morz-progress.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/progress/training_record.h"

namespace progress {

struct Options {
    std::vector<std::string> paths;
    Selection selection;
    double max_errors = 0.05;
    bool csv = false;
    bool chars_csv = false;
    std::string chart;  // .png or .svg
    std::string html;
    std::string drill;
    bool seeded = false;
    uint64_t seed = 0;
    bool help = false;
    bool version = false;

    // Whether the summary goes to the terminal: when no other output is asked for.
    bool summary() const { return !csv && !chars_csv && chart.empty() && html.empty() && drill.empty(); }
};

extern const char* const USAGE;

// False, with the message, for a command line that cannot be taken.
bool parse_options(int argc, char** argv, Options& options, std::string& error);

}  // namespace progress
