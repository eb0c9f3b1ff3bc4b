// The real program answers --help and --version wherever they stand on the line, before the
// machine starts: plain output, exit status 0, no banner and no start-up lines. Any other word
// that begins with "--" is refused as an unknown option, with status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pc/host/environment.h"
#include "tests/support/tmux_session.h"

namespace {
struct Outcome {
    int status;
    std::string out, err;
};

Outcome run(const std::string& args) {
    std::string dir = "/tmp/morz-long-" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    int rc = std::system(("cd " + dir + " && MORZ_AUDIO=none " + MORZ_BINARY + " " + args + " >out 2>err </dev/null").c_str());
    Outcome r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, file_text(dir + "/out"), file_text(dir + "/err")};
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
    for (const char* args : {"--help", "-BEEP --help", "--help --version", "--help --bogus"}) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.out.rfind("Usage: morz [FILE] [-BEEP] [-S] [-Axxx]\n", 0), 0u) << args << r.out;
        EXPECT_EQ(r.out.find("MOR Trainer"), std::string::npos) << args << ": no banner";
        EXPECT_EQ(r.err, "") << args;
    }
}

// For a Linux user: every line within 79 columns, each option, each variable with the forms it
// accepts, the files and the manual.
TEST(LongOptions, HelpFitsAndNamesWhatTheProgramReads) {
    if (access(MORZ_BINARY, X_OK) != 0) GTEST_SKIP() << "skipped: the trainer is not built at " << MORZ_BINARY;
    std::string help = run("--help").out;
    for (const std::string& line : text_lines(help)) EXPECT_LE(line.size(), 79u) << line;
    std::string flat;  // the help with each run of blanks and line ends as one blank
    for (char c : help) {
        bool blank = c == ' ' || c == '\n';
        if (!blank || (!flat.empty() && flat.back() != ' ')) flat += blank ? ' ' : c;
    }
    for (const char* word : {"-BEEP", "-S ", "-Axxx", "-?", "--version", "BLASTER", "NO_COLOR", "UNTITLED.TXT", "MORZ.INI",
                             "rufzfile.dta", "man morz"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    for (const pc::EnvVariable& v : pc::env_variables()) {
        EXPECT_NE(help.find(std::string("  ") + v.name + " "), std::string::npos) << v.name;
        EXPECT_NE(flat.find(v.accepted), std::string::npos) << v.name << " with " << v.accepted;
    }
}

TEST(LongOptions, AnyOtherDoubleDashWordIsAnUnknownOption) {
    if (access(MORZ_BINARY, X_OK) != 0) GTEST_SKIP() << "skipped: the trainer is not built at " << MORZ_BINARY;
    const std::string usage = "Usage: morz [FILE] [-BEEP] [-S] [-Axxx]\nTry 'morz --help' for more information.\n";
    struct Case {
        const char* args;
        const char* shown;
    };
    for (const Case& c : {Case{"--helo", "--helo"}, {"--Help", "--Help"}, {"--HELP", "--HELP"}, {"qa1 --", "--"},
                          {"--help=x", "--help=x"}, {"--helo --help", "--helo"}, {"'--x\033[2J'", "--x\\x1B[2J"}}) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err, std::string("morz: unknown option ") + c.shown + "\n" + usage) << c.args;
    }
}
