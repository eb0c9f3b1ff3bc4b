// End to end under Xvfb: started as the desktop entry starts it (`morz --desktop`, no terminal,
// MORZ_SCREEN unset), the trainer opens its window and keeps its document in the directory
// morz of the documents directory, made when missing; the home directory gets nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/tmux_session.h"
#include "tests/support/x_session.h"

TEST(WindowEndToEnd, DesktopStartKeepsTheFilesInADirectoryOfTheirOwn) {
    std::string why = x_problem();
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    XSession x("mkdir @DIR@/home @DIR@/home/Documents && cd @DIR@/home && env -u MORZ_SCREEN HOME=@DIR@/home "
               "XDG_CONFIG_HOME= MORZ_AUDIO=none " + std::string(MORZ_BINARY) + " --desktop </dev/null");
    ASSERT_TRUE(x.window_open()) << x.file("stderr");
    ASSERT_TRUE(x.wait_shows("UNTITLED.TXT", 30)) << x.capture() << x.file("stderr");
    EXPECT_TRUE(x.wait_for([&](const std::string&) { return x.title() == "morz: UNTITLED.TXT"; })) << x.title();
    x.keys_one_by_one("F3");
    std::string saved = x.dir() + "/home/Documents/morz/UNTITLED.TXT";
    EXPECT_TRUE(x.wait_for([&](const std::string&) { return access(saved.c_str(), F_OK) == 0; })) << x.capture();
    x.keys_one_by_one("F1 F10");
    ASSERT_TRUE(x.wait_exit());
    EXPECT_EQ(shell_output("ls -A " + x.dir() + "/home"), "Documents\n");
    EXPECT_EQ(shell_output("ls -A " + x.dir() + "/home/Documents/morz"), "UNTITLED.TXT\n");
}
