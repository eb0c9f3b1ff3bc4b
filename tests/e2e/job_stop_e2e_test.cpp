// End to end: a job stop (SIGTSTP) in an interactive dash, which keeps no terminal modes of its
// own: the shell gets the terminal back in the modes it had before the trainer started (its
// Enter works) and its title, and fg brings the trainer's screen back, painted anew, with its
// title and its keys working.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/tmux_session.h"

namespace {
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}
}  // namespace

TEST(EndToEnd, JobStopGivesTheShellItsModesAndFgRedraws) {
    std::string why = tmux_problem();
    if (why.empty()) why = missing_command({"dash", "stty", "pgrep"});
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    TmuxSession t(80, 25, "cd @DIR@ && dash -i", "set -g default-terminal tmux-256color\n");
    t.tmux("select-pane -t t -T BEFORE");
    auto title = [&] { return trim(t.tmux("display -p -t t '#{pane_title}'")); };
    std::string tty = trim(t.tmux("display -p -t t '#{pane_tty}'"));
    std::string shell_modes;
    for (int i = 0; i < 100 && shell_modes.empty(); ++i) {
        shell_modes = trim(t.file("before"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(shell_modes.empty());
    t.keys(std::string("'MORZ_AUDIO=none ") + MORZ_BINARY + "' Enter");
    ASSERT_TRUE(t.wait_shows("F1:Menu", 20)) << t.capture();
    EXPECT_EQ(title(), "morz: UNTITLED.TXT");
    // The trainer is the guardian's child; the job stops as one.
    std::string pid;
    for (int i = 0; i < 100 && pid.empty(); ++i) {
        std::string guardian = shell_output("pgrep -t " + tty.substr(5) + " -x -o morz");
        if (!guardian.empty()) pid = trim(shell_output("pgrep -P " + std::to_string(std::atoi(guardian.c_str())) + " -x morz"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(pid.empty());
    std::system(("kill -TSTP " + pid).c_str());
    std::string modes;
    for (int i = 0; i < 100 && modes != shell_modes; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        modes = trim(shell_output("stty -F " + tty + " -g 2>/dev/null"));
    }
    EXPECT_EQ(modes, shell_modes) << "the shell's modes after the stop";
    EXPECT_EQ(t.capture().find("F1:Menu"), std::string::npos) << "the terminal's own screen is back";
    EXPECT_EQ(title(), "BEFORE");
    // The shell reads its line as it did before: cooked, echoed.
    t.keys("'echo typed-in-the-shell' Enter");
    ASSERT_TRUE(t.wait_shows("typed-in-the-shell")) << t.capture();
    t.keys("'fg' Enter");
    ASSERT_TRUE(t.wait_shows("F1:Menu", 10)) << t.capture();
    EXPECT_NE(trim(shell_output("stty -F " + tty + " -g")), shell_modes) << "the trainer's modes again";
    EXPECT_EQ(title(), "morz: UNTITLED.TXT");
    t.keys("F1");
    ASSERT_TRUE(t.wait_shows("MOR trainer")) << t.capture();
    t.keys("F10");
    for (int i = 0; i < 100 && trim(shell_output("stty -F " + tty + " -g")) != shell_modes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    t.keys("'exit' Enter");
    ASSERT_TRUE(t.wait_exit(10)) << t.capture();
    EXPECT_EQ(t.file("after"), t.file("before"));
    EXPECT_EQ(title(), "BEFORE");
}
