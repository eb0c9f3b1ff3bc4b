// End to end: neither Ctrl+C typed nor SIGINT sent ends the trainer while it runs, from the
// first start-up line to the end; it ends only when the user quits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/tmux_session.h"

TEST(EndToEnd, CtrlCAndSigintDoNotEndTheTrainer) {
    std::string why = tmux_problem();
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    TmuxSession t(80, 25, "cd @DIR@ && MORZ_AUDIO=none " + std::string(MORZ_BINARY));
    std::string pane = t.tmux("list-panes -t t -F '#{pane_pid}'");
    std::string pid;
    for (int i = 0; i < 100 && pid.empty(); ++i) {  // the trainer, below the guardian (the shell's child)
        std::string guardian = shell_output("pgrep -P " + std::to_string(std::atoi(pane.c_str())) + " -x morz");
        if (!guardian.empty()) pid = shell_output("pgrep -P " + std::to_string(std::atoi(guardian.c_str())) + " -x morz");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(pid.empty()) << t.capture();
    int morz = std::atoi(pid.c_str());
    ASSERT_TRUE(t.wait_shows("MOR Trainer Ver 1.21")) << t.capture();
    // During the start-up report (calibration and pause take about three seconds).
    std::system(("kill -INT " + std::to_string(morz)).c_str());
    t.keys("C-c");
    ASSERT_TRUE(t.wait_shows("F1:Menu", 20)) << t.capture() << t.file("stderr");
    std::system(("kill -INT " + std::to_string(morz)).c_str());
    t.keys("C-c");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(t.file("status").empty()) << "ended with " << t.file("status");
    t.keys("F1");
    ASSERT_TRUE(t.wait_shows("MOR trainer")) << t.capture();
    t.keys("F10");
    ASSERT_TRUE(t.wait_exit(10)) << t.capture();
    EXPECT_EQ(t.file("status"), "0\n");
    EXPECT_EQ(t.file("after"), t.file("before"));
}
