// morz-progress: the trainer's copy documents read back as a training record.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unistd.h>

#include "pc/visible_text.h"
#include "tools/progress/charts.h"
#include "tools/progress/csv_output.h"
#include "tools/progress/drill.h"
#include "tools/progress/html_page.h"
#include "tools/progress/options.h"
#include "tools/progress/output_file.h"
#include "tools/progress/record_reader.h"
#include "tools/progress/summary.h"

#ifndef MORZ_VERSION
// Used only when the build does not define the version itself.
#define MORZ_VERSION "0"
#endif

using namespace progress;

namespace {

// Colour only on a terminal, and never when NO_COLOR is set to anything.
bool use_colour() {
    // An empty NO_COLOR counts as not set. An unset TERM does not rule colour out; only the value
    // "dumb" does.
    const char* no_colour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return ::isatty(STDOUT_FILENO) && (no_colour == nullptr || *no_colour == '\0') &&
           !(term != nullptr && std::string(term) == "dumb");
}

bool write_stdout(const std::string& text) {
    // fwrite may leave the text in stdio's buffer, so an error such as a full disk can show up
    // only at fflush; both have to succeed.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// Returns 1 so that callers can report and set the exit status in one statement.
int write_failed(const std::string& error) {
    std::fprintf(stderr, "morz-progress: %s\n", error.c_str());
    return 1;
}

}  // namespace

// Reads the documents once and produces each requested output from the same record and summary. A
// failed output sets status to 1 but does not stop the ones after it; a bad command line ends with
// 2 before anything is read.
int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parse_options(argc, argv, options, error)) {
        std::fprintf(stderr, "morz-progress: %s\nTry 'morz-progress --help'.\n", pc::visible_text(error).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("morz-progress (morz %s for Linux)\n", MORZ_VERSION);
        return 0;
    }

    TrainingRecord record;
    read_training_record(options.paths, options.selection, record, stderr);
    Summary summary = summarise(record, options.max_errors);

    int status = 0;
    if (options.csv && !write_stdout(tests_csv(record))) status = write_failed("cannot write to standard output");
    if (options.chars_csv && !write_stdout(chars_csv(summary)))
        status = write_failed("cannot write to standard output");
    if (!options.drill.empty()) {
        std::vector<DrillWeight> weights = drill_weights(record);
        // The test for an empty list also guards tests.back() below, which takes the speed of the
        // last test in the record.
        if (weights.empty() || record.tests.empty()) {
            status = write_failed("no checked test to draw a drill from: " + pc::visible_text(options.drill) + " not written");
        } else {
            // Without --seed each run takes a fresh random seed, so the drill differs.
            uint64_t seed = options.seeded ? options.seed : std::random_device{}();
            if (!replace_file(options.drill, drill_text(weights, record.tests.back().speed, seed), error))
                status = write_failed(error);
        }
    }
    if (!options.chart.empty() && !write_chart_file(options.chart, record, summary, error))
        status = write_failed(error);
    if (!options.html.empty()) {
        std::vector<std::string> charts;
        // With no tests the charts are skipped and the page just says so. If drawing the charts
        // fails, the page is not written at all, and a file already there stays as it was.
        if (!record.tests.empty() && !page_charts(record, summary, charts, error)) status = write_failed(error);
        else if (!replace_file(options.html, html_page(record, summary, charts), error)) status = write_failed(error);
    }
    if (options.summary()) {
        print_summary(stdout, summary, record, use_colour());
        if (std::fflush(stdout) != 0) status = write_failed("cannot write to standard output");
    }
    return status;
}
