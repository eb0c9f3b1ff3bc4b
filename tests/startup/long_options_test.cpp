// The real program answers --help and --version wherever they stand on the line, before the
// machine starts: plain output, exit status 0, no banner and no start-up lines.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/tmux_session.h"

namespace {
struct Outcome {
    int status;
    std::string out;
};

Outcome run(const std::string& args) {
    std::string dir = "/tmp/morz-long-" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    int rc = std::system(("cd " + dir + " && MORZ_AUDIO=none " + MORZ_BINARY + " " + args + " >out 2>&1 </dev/null").c_str());
    Outcome r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, file_text(dir + "/out")};
    std::system(("rm -rf " + dir).c_str());
    return r;
}
}  // namespace

TEST(LongOptions, HelpAndVersionAnswerAndEnd) {
    if (access(MORZ_BINARY, X_OK) != 0) GTEST_SKIP() << "skipped: the trainer is not built at " << MORZ_BINARY;
    const std::string version = std::string("MOR Trainer Ver 1.21 (morz ") + MORZ_VERSION + " for Linux)\n";
    for (const char* args : {"--version", "copy1 -S --version", "--version --help"}) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.out, version) << args;
    }
    for (const char* args : {"--help", "-BEEP --help", "--help --version"}) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.out.rfind("Usage:    MORZ [filename][-BEEP][-S][-Axxx][-?|-H|/?|/H]\n", 0), 0u) << args << r.out;
        EXPECT_NE(r.out.find("\n--help   : show this text.\n--version: show the version.\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("MOR Trainer"), std::string::npos) << args << ": no banner";
    }
    // Options are matched exactly: "--HELP" is a document name like any other argument, and
    // the program starts (and ends here, without a terminal, after its start-up lines).
    Outcome r = run("--HELP");
    EXPECT_EQ(r.out.rfind("MOR Trainer Ver 1.21\n", 0), 0u) << r.out;
}
