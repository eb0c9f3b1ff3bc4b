// End to end in tmux: a sound file that stops taking bytes while the trainer runs (a file size
// limit of 512 bytes: the header fits, the first sound does not). The title says so at once,
// the line that tells why comes once (among the start-up lines, or on standard error at the
// end), and the file keeps a header that counts what it holds.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/tmux_session.h"

TEST(EndToEnd, SoundFileThatStopsTakingBytesIsSaidInTheTitleAndOnce) {
    if (std::string why = tmux_trainer_problem(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
    TmuxSession t(80, 25, "cd @DIR@ && sleep 0.3 && ulimit -f 1 && MORZ_AUDIO=wav:@DIR@/x.wav " + std::string(MORZ_BINARY),
                  "set -g default-terminal tmux-256color\n");
    t.tmux("select-pane -t t -T BEFORE");
    const std::string why = "The sound could not be written to " + t.dir() + "/x.wav (File too large): the file ends at 0.0 s.";
    bool on_start_up = t.wait_shows(why.substr(0, 40), 3);
    std::string title;
    for (int i = 0; i < 200 && title != "morz: UNTITLED.TXT (sound not written)"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        title = trimmed(t.tmux("display -p -t t '#{pane_title}'"));
    }
    EXPECT_EQ(title, "morz: UNTITLED.TXT (sound not written)");
    ASSERT_TRUE(t.wait_shows("F1:Menu", 20)) << t.capture();
    t.keys_one_by_one("F1 F10");
    ASSERT_TRUE(t.wait_exit(10)) << t.capture();
    EXPECT_EQ(t.file("status"), "0\n");
    EXPECT_EQ(t.file("stderr"), on_start_up ? std::string() : "morz: " + why + "\n");
    std::string wav = t.file("x.wav");
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(40, 4), std::string(4, '\0'));  // no data counted
}
