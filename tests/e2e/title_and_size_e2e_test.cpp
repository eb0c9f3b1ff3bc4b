// End to end in tmux: the terminal's title names the program and the document ("(no sound)"
// when no output could be opened), follows Save As and is put back at every end, SIGKILL
// included; a terminal without a title capability gets nothing. A first start in 80 x 24 asks
// the terminal for 80 x 25 and goes on when it obeys (the test obeys as xterm would: it watches
// the pane's output for the request and resizes the window); when it does not, the refusal
// comes after about half a second and names MORZ_SCREEN=window where a display is there.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/tmux_session.h"

namespace {

std::string title(TmuxSession& t) { return trimmed(t.tmux("display -p -t t '#{pane_title}'")); }

bool wait_title(TmuxSession& t, const std::string& want, int seconds = 10) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (title(t) == want) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The trainer's process (the guardian's child) in the pane.
pid_t trainer_pid(TmuxSession& t) {
    std::string shell = trimmed(t.tmux("display -p -t t '#{pane_pid}'"));
    std::string guardian = trimmed(shell_output("pgrep -P " + shell + " | head -1"));
    return pid_t(std::atol(trimmed(shell_output("pgrep -P " + guardian + " | head -1")).c_str()));
}

// The program starts after the pane's own title is set.
std::string trainer_line(const std::string& env) {
    return "cd @DIR@ && sleep 0.3 && " + env + " " + std::string(MORZ_BINARY);
}

}  // namespace

TEST(EndToEnd, TitleNamesTheDocumentAndComesBackAtEveryEnd) {
    if (std::string why = tmux_trainer_problem(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
    const std::string tmux_term = "set -g default-terminal tmux-256color\n";
    // Three trainers at once (nothing here depends on timing): no output could be opened; silent
    // by choice, then killed outright; a terminal type without a title capability.
    TmuxSession failed(80, 25, trainer_line("MORZ_AUDIO=wav:/nonexistent/x.wav"), tmux_term);
    TmuxSession killed(80, 25, trainer_line("MORZ_AUDIO=none"), tmux_term);
    TmuxSession untitled(80, 25, trainer_line("TERM=screen MORZ_AUDIO=none"), tmux_term);
    for (TmuxSession* t : {&failed, &killed, &untitled}) t->tmux("select-pane -t t -T BEFORE");

    // The title says there is no sound; Save As renames; quitting restores.
    ASSERT_TRUE(wait_title(failed, "morz: UNTITLED.TXT (no sound)", 15)) << title(failed);
    failed.keys_one_by_one("F1 Down Down Enter n e w Enter");
    EXPECT_TRUE(wait_title(failed, "morz: NEW.TXT (no sound)")) << title(failed);
    ASSERT_TRUE(failed.wait_for([](const std::string& s) { return s.find("MOR trainer") == std::string::npos; }))
        << failed.capture();
    failed.keys_one_by_one("F1 F10");
    ASSERT_TRUE(failed.wait_exit(10)) << failed.capture();
    EXPECT_EQ(title(failed), "BEFORE");

    // No note when silent by choice; after SIGKILL the guardian puts the title back.
    ASSERT_TRUE(wait_title(killed, "morz: UNTITLED.TXT", 15)) << title(killed);
    pid_t pid = trainer_pid(killed);
    ASSERT_GT(pid, 0);
    kill(pid, SIGKILL);
    ASSERT_TRUE(killed.wait_exit(10)) << killed.capture();
    EXPECT_EQ(title(killed), "BEFORE");

    // Nothing is sent to a terminal without a title capability.
    ASSERT_TRUE(untitled.wait_shows("UNTITLED.TXT", 15)) << untitled.capture();
    EXPECT_EQ(title(untitled), "BEFORE");
    untitled.keys_one_by_one("F1 F10");
    ASSERT_TRUE(untitled.wait_exit(10)) << untitled.capture();
    EXPECT_EQ(title(untitled), "BEFORE");
}

TEST(EndToEnd, FirstStartIn80x24AsksForTheRowItNeeds) {
    if (std::string why = tmux_trainer_problem(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
    {
        TmuxSession t(80, 24, trainer_line("MORZ_AUDIO=none"));
        std::string out = t.dir() + "/pane-output";
        t.tmux("pipe-pane -O -t t 'cat > " + out + "'");
        bool asked = false;
        for (int i = 0; i < 200 && !asked; ++i) {
            asked = file_text(out).find("\033[8;25;80t") != std::string::npos;
            if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(asked) << "no request for 80 x 25; the pane shows:\n" << t.capture();
        t.tmux("resize-window -t t -x 80 -y 25");
        ASSERT_TRUE(t.wait_shows("UNTITLED.TXT", 15)) << t.capture() << t.file("stderr");
        t.keys_one_by_one("F1 F10");
        ASSERT_TRUE(t.wait_exit(10)) << t.capture();
        EXPECT_EQ(trimmed(t.file("status")), "0");
    }
    for (bool display : {true, false}) {
        SCOPED_TRACE(display ? "with a display" : "without a display");
        auto start = std::chrono::steady_clock::now();
        TmuxSession t(80, 24, "cd @DIR@ && " + std::string(display ? "DISPLAY=:99" : "DISPLAY= WAYLAND_DISPLAY=") +
                                  " MORZ_AUDIO=none " + MORZ_BINARY);
        ASSERT_TRUE(t.wait_exit(10)) << t.capture();
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(waited, 0.5);
        EXPECT_EQ(trimmed(t.file("status")), "1");
        std::string err = t.file("stderr");
        EXPECT_EQ(err.rfind("morz: the terminal has 80 x 24 characters; it needs at least 80 x 25", 0), 0u) << err;
        EXPECT_EQ(err.find("MORZ_SCREEN=window") != std::string::npos, display) << err;
    }
}
