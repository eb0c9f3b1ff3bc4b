// End to end in tmux: what the command line and the environment refuse, as a Linux user meets
// it. A word that begins with "--" and is not --help or --version, a bad or empty document
// name, too many arguments: status 2 and no document made. A value of a MORZ_ variable the
// program cannot take: one line on standard error and status 2 before the screen is touched
// (what the pane showed stays). A name's control bytes reach the terminal only as escapes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/tmux_session.h"

TEST(EndToEnd, RefusedCommandLinesEndWithStatusTwo) {
    if (std::string why = tmux_trainer_problem(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
    struct Case {
        const char* args;
        const char* err;    // what standard error begins with, or "" for nothing there
        const char* shown;  // on the screen
    };
    const Case cases[] = {
        {"--helo", "morz: unknown option --helo\n", ""},
        {"--Help qa1xyz", "morz: unknown option --Help\n", ""},
        {"test.", "", "Bad filename: TEST."},
        {"a b c d e", "", "Usage:    MORZ [filename]"},
        {"abcdefghijkl", "", "Bad filename: ABCDEFGHIJKL"},
        {"\\\"\\\"", "", "Bad filename:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TmuxSession t(80, 25, "cd @DIR@ && MORZ_AUDIO=none " + std::string(MORZ_BINARY) + " " + c.args);
        ASSERT_TRUE(t.wait_exit(15)) << t.capture();
        EXPECT_EQ(trimmed(t.file("status")), "2");
        EXPECT_EQ(t.file("stderr").rfind(c.err, 0), 0u) << t.file("stderr");
        if (*c.shown) {
            EXPECT_NE(t.capture().find(c.shown), std::string::npos) << t.capture();
        }
        EXPECT_EQ(shell_output("ls " + t.dir() + " | grep -ci txt"), "0\n") << "no document made";
    }
}

TEST(EndToEnd, RefusedEnvironmentValueLeavesTheScreenAlone) {
    if (std::string why = tmux_trainer_problem(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
    for (const char* setting : {"MORZ_SOUNDBOARD=sb16:270", "MORZ_SOUNDBOARD=adlib:240", "MORZ_XMS=bogus",
                                "MORZ_ROWS=24", "MORZ_PRINTER=lpr", "MORZ_AUDIO=pulse"}) {
        SCOPED_TRACE(setting);
        TmuxSession t(80, 25, "cd @DIR@ && echo THE.SHELL.LINE && " + std::string(setting) + " " + MORZ_BINARY);
        ASSERT_TRUE(t.wait_exit(15)) << t.capture();
        EXPECT_EQ(trimmed(t.file("status")), "2");
        std::string name = std::string(setting).substr(0, std::string(setting).find('='));
        std::string err = t.file("stderr");
        EXPECT_EQ(err.rfind("morz: " + name + "=\"", 0), 0u) << err;
        EXPECT_EQ(text_lines(err).size(), 1u) << err;
        std::string screen = t.capture();
        EXPECT_NE(screen.find("THE.SHELL.LINE"), std::string::npos) << "the screen was touched:\n" << screen;
        EXPECT_EQ(screen.find("MOR Trainer"), std::string::npos) << screen;
    }
}

// The name carries a title sequence and a screen clear: both show as text, the banner above
// stays, and the pane keeps its title.
TEST(EndToEnd, ControlBytesOfABadNameShowAsEscapes) {
    if (std::string why = tmux_trainer_problem(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
    char tmpl[] = "/tmp/morz-name-XXXXXX";
    std::string script = std::string(mkdtemp(tmpl)) + "/run.sh";
    std::ofstream(script) << "MORZ_AUDIO=none " << MORZ_BINARY
                          << " \"$(printf '\\033]2;HIJACKED\\007\\033[2J.')\"\n";
    TmuxSession t(80, 25, "cd @DIR@ && sh " + script);
    ASSERT_TRUE(t.wait_exit(15)) << t.capture();
    std::system(("rm -rf " + script.substr(0, script.rfind('/'))).c_str());
    EXPECT_EQ(trimmed(t.file("status")), "2");
    std::string screen = t.capture();
    EXPECT_NE(screen.find("Bad filename: \\x1B]2;HIJACKED\\x07\\x1B[2J."), std::string::npos) << screen;
    EXPECT_NE(screen.find("MOR Trainer Ver 1.21"), std::string::npos) << "the name cleared the screen:\n" << screen;
    EXPECT_EQ(t.tmux("display -p -t t '#{pane_title}'").find("HIJACKED"), std::string::npos);
}
