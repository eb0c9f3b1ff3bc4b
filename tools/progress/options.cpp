/*
 * Turns the command line into an Options value, or into one line of error text for the caller to
 * print. parse_options lets getopt_long walk the arguments by the kOptions table and checks values
 * as it meets them, with number and speed_range for the numeric ones. Checks that involve two
 * options wait until the loop is over, so their order on the command line does not matter. After a
 * return of false the options may be partly filled and are not meant for use. getopt keeps its
 * position in global variables, so two calls must not overlap.
 */
#include "tools/progress/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <strings.h>

#include "tools/progress/calendar.h"

namespace progress {

// Has to be kept in step by hand with kOptions and with the checks in parse_options; nothing ties
// them together.
const char* const USAGE =
    "Usage: morz-progress [OPTION]... [DOCUMENT|DIRECTORY]...\n"
    "Reads the trainer's copy documents (each *.TXT of a directory; with none named,\n"
    "of the current directory) and shows the training record they hold: progress by\n"
    "week or month, the last tests, weak characters and confusions. It only reads\n"
    "the documents.\n"
    "\n"
    "Outputs (without any, the summary is shown):\n"
    "  --csv               one row per test to standard output\n"
    "  --chars-csv         one row per character sent to standard output\n"
    "  --chart FILE        the charts as one .png or .svg picture\n"
    "  --html FILE         a self-contained web page of the summary and the charts\n"
    "  --drill FILE        five-character groups of the weak characters for Text Out\n"
    "Selection (for every output):\n"
    "  --since DATE        tests from DATE on (YYYY-MM-DD or YYYY-MM-DDTHH:MM)\n"
    "  --until DATE        tests up to DATE\n"
    "  --kind KIND         letter, number, mix, rufz, rufz-real or text\n"
    "  --speed MIN-MAX     tests at these speeds (MIN-, -MAX or one speed)\n"
    "Other:\n"
    "  --max-errors PCT    the error rate of a week's best speed (default 5)\n"
    "  --seed N            the same drill for the same N\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 done, 1 an output could not be written, 2 a bad command line.\n"
    "The manual: man morz-progress.\n";

namespace {

// Accepts a decimal number only if it uses up the whole text and lies within min and max. errno is
// cleared first because strtoll reports overflow only there. value may be changed even when the
// result is false.
bool number(const char* text, long long min, long long max, long long& value) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= min && value <= max;
}

// Splits at the first dash: "20-30" gives 20 to 30, "20-" gives 20 to 32767, "-30" gives 0 to 30,
// and "25" without a dash gives 25 to 25. A lone "-" and a reversed range are refused, and s is
// changed only on success.
bool speed_range(const char* text, Selection& s) {
    const char* dash = std::strchr(text, '-');
    long long lo = 0, hi = INT16_MAX;
    std::string a = dash ? std::string(text, size_t(dash - text)) : text;
    std::string b = dash ? std::string(dash + 1) : a;
    if (a.empty() && b.empty()) return false;
    if (!a.empty() && !number(a.c_str(), 0, INT16_MAX, lo)) return false;
    if (!b.empty() && !number(b.c_str(), 0, INT16_MAX, hi)) return false;
    if (lo > hi) return false;
    // Both values were held to 0 to INT16_MAX above, so the casts lose nothing.
    s.min_speed = int16_t(lo);
    s.max_speed = int16_t(hi);
    return true;
}

bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    // Ignores case, so "A.PNG" passes. The size must be greater than the tail's, so a bare ".png"
    // without a name does not.
    return s.size() > n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// Starting at 256 keeps these values clear of the characters getopt_long returns itself, ':' and
// '?'.
enum LongOnly { CSV = 256, CHARS_CSV, CHART, HTML, DRILL, SINCE, UNTIL, KIND, SPEED, MAX_ERRORS, SEED, HELP, VERSION };

const option kOptions[] = {
    {"csv", no_argument, nullptr, CSV},
    {"chars-csv", no_argument, nullptr, CHARS_CSV},
    {"chart", required_argument, nullptr, CHART},
    {"html", required_argument, nullptr, HTML},
    {"drill", required_argument, nullptr, DRILL},
    {"since", required_argument, nullptr, SINCE},
    {"until", required_argument, nullptr, UNTIL},
    {"kind", required_argument, nullptr, KIND},
    {"speed", required_argument, nullptr, SPEED},
    {"max-errors", required_argument, nullptr, MAX_ERRORS},
    {"seed", required_argument, nullptr, SEED},
    {"help", no_argument, nullptr, HELP},
    {"version", no_argument, nullptr, VERSION},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

bool parse_options(int argc, char** argv, Options& o, std::string& error) {
    o = Options{};
    // Silences getopt's own messages; the caller prints error instead.
    opterr = 0;
    optind = 0;  // a fresh scan, also when called again
    int opt;
    // The option string names no short options. Its leading colon makes a missing value come back
    // as ':' rather than '?', so the two faults get different messages.
    while ((opt = getopt_long(argc, argv, ":", kOptions, nullptr)) != -1) {
        const char* arg = optarg;
        long long n = 0;
        switch (opt) {
        case CSV: o.csv = true; break;
        case CHARS_CSV: o.chars_csv = true; break;
        case CHART:
            o.chart = arg;
            if (!ends_with(o.chart, ".png") && !ends_with(o.chart, ".svg")) {
                error = "--chart FILE must end in .png or .svg";
                return false;
            }
            break;
        case HTML: o.html = arg; break;
        case DRILL: o.drill = arg; break;
        case SINCE:
            if (!parse_date_argument(arg, false, o.selection.since)) {
                error = std::string("--since takes a date YYYY-MM-DD or YYYY-MM-DDTHH:MM, not '") + arg + "'";
                return false;
            }
            break;
        case UNTIL:
            if (!parse_date_argument(arg, true, o.selection.until)) {
                error = std::string("--until takes a date YYYY-MM-DD or YYYY-MM-DDTHH:MM, not '") + arg + "'";
                return false;
            }
            break;
        case KIND: {
            TestKind kind;
            if (!kind_from_name(arg, kind)) {
                error = std::string("--kind takes letter, number, mix, rufz, rufz-real or text, not '") + arg + "'";
                return false;
            }
            // Stored as an int, whereas kind_from_name fills a TestKind.
            o.selection.kind = int(kind);
            break;
        }
        case SPEED:
            if (!speed_range(arg, o.selection)) {
                error = std::string("--speed takes MIN-MAX, MIN-, -MAX or one speed, not '") + arg + "'";
                return false;
            }
            break;
        case MAX_ERRORS:
            if (!number(arg, 0, 100, n)) {
                error = std::string("--max-errors takes a whole percentage from 0 to 100, not '") + arg + "'";
                return false;
            }
            // Kept as a fraction: 5 becomes 0.05, the scale on which error rates are compared.
            o.max_errors = double(n) / 100;
            break;
        case SEED: {
            char* end = nullptr;
            errno = 0;
            unsigned long long v = std::strtoull(arg, &end, 10);
            // strtoull would accept a minus sign and wrap the value round, and would skip leading
            // blanks, so the first character must be a digit. errno catches numbers beyond 64
            // bits.
            if (*arg < '0' || *arg > '9' || *end != '\0' || errno != 0) {
                error = std::string("--seed takes a number, not '") + arg + "'";
                return false;
            }
            o.seeded = true;
            o.seed = v;
            break;
        }
        // Only sets a flag: parsing goes on, so a bad option after --help is still an error.
        case HELP: o.help = true; break;
        case VERSION: o.version = true; break;
        case ':':
            error = std::string(argv[optind - 1]) + " needs a value";
            return false;
        // For an unknown long option optopt is 0, and for one given a value it does not take
        // optopt is its number from 256 up; both fall outside the printable range and are shown as
        // typed.
        default:
            // A short option's letter, or the long option as written
            error = optopt > ' ' && optopt < 127 ? std::string("unknown option -") + char(optopt)
                                                 : std::string("unknown option ") + argv[optind - 1];
            return false;
        }
    }
    if (o.csv && o.chars_csv) {
        error = "--csv and --chars-csv both write to standard output: choose one";
        return false;
    }
    // Equal bounds are allowed and select a single minute.
    if (o.selection.since > o.selection.until) {
        error = "--since lies after --until";
        return false;
    }
    // By default GNU getopt_long moves the operands behind the options, so everything from optind
    // on is a path, even one typed between options.
    for (int i = optind; i < argc; ++i) o.paths.push_back(argv[i]);
    return true;
}

}  // namespace progress
