// gnuplot run as a program: the script goes to its standard input (data inline), the picture
// comes back from its standard output. No shell is involved, and nothing of the script reaches
// a command line.
#pragma once
#include <string>

namespace progress {

struct GnuplotRun {
    std::string program = "gnuplot";  // looked up in PATH unless it holds a slash
    int timeout_ms = 60000;           // then it is killed
    size_t max_output = size_t(256) << 20;
};

enum class GnuplotResult { done, missing, failed };

// The picture in output; on failure a line saying why in error (for missing, none).
GnuplotResult run_gnuplot(const std::string& script, std::string& output, std::string& error,
                          const GnuplotRun& run = {});

}  // namespace progress
