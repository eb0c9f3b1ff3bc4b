// morz-callsigns: writes a list of realistic amateur call signs for the trainer's Rufz(Real)
// test, one a line, to standard output or a file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/callsigns/callsign_list.h"

namespace {
#ifndef MORZ_VERSION
// Used when the build defines no version.
#define MORZ_VERSION "0"
#endif

// The defaults and the limit quoted here are set separately in main, so a change there needs one
// here.
constexpr const char kUsage[] =
    "Usage: morz-callsigns [-n COUNT] [-s SEED] [-o FILE]\n"
    "Writes COUNT (default 5000, at most 20000) realistic amateur call signs, one\n"
    "a line, to FILE or to standard output. The same SEED (default 1) gives the\n"
    "same list. The trainer reads them from rufzfile.dta in its directory:\n"
    "  morz-callsigns -o rufzfile.dta\n"
    "Also: morz-callsigns --help | --version. The manual: man morz-callsigns\n";

// Accepts plain decimal digits up to max. The first character is tested because strtoull would
// skip blanks and take a sign, turning "-1" into a huge number. errno is cleared first since
// strtoull sets it on overflow but does not reset it. value may be overwritten even when the
// result is false.
bool number(const char* text, unsigned long long max, unsigned long long& value) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && value <= max;
}

// Exit status 2 marks a wrong command line, while a failed write gives 1.
int usage_error(const char* what) {
    std::fprintf(stderr, "morz-callsigns: %s\n%s", what, kUsage);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    unsigned long long count = 5000, seed = 1;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Null after the last argument, which number() and the -o branch both refuse.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("morz-callsigns (morz %s)\n", MORZ_VERSION);
            return 0;
        } else if (a == "-n") {
            if (!number(value, 20000, count) || count == 0) return usage_error("COUNT must be a number from 1 to 20000");
            ++i;
        } else if (a == "-s") {
            // With the largest 64-bit value as the limit, only overflow makes a number too big.
            if (!number(value, ~0ull, seed)) return usage_error("SEED must be a number");
            ++i;
        } else if (a == "-o") {
            if (value == nullptr) return usage_error("-o needs a file name");
            path = value;
            ++i;
        } else {
            return usage_error(("unknown argument: " + a).c_str());
        }
    }
    std::string text = callsigns::file_text(callsigns::make_list(uint32_t(count), seed));
    // Binary mode keeps the CR LF pairs as they are on systems that translate line ends.
    FILE* out = path ? std::fopen(path, "wb") : stdout;
    if (out == nullptr) {
        std::fprintf(stderr, "morz-callsigns: cannot write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Buffered data may fail to reach the disk only at the close or flush, so that result counts
    // too. It stands before ok so that the file is closed even after a short write.
    ok = (path ? std::fclose(out) : std::fflush(out)) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "morz-callsigns: cannot write %s\n", path ? path : "standard output");
        return 1;
    }
    return 0;
}
