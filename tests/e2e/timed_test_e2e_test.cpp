// End to end: the trainer itself in tmux, and in a window of its own under Xvfb, with its
// default sound board (the FM tone), its sound into a WAV file (MORZ_AUDIO=wav:...). F1 and
// Enter start a test series; the test is sent, the finishing minute begins, Esc reveals the
// groups, Esc again ends the series. An independent decoder (multimon-ng's CW decoder) must
// read from the sound exactly the preamble, the speed, "VVV", "=", the groups the document
// shows and "+". Skips with the reason when tmux (or Xvfb), sox or multimon-ng cannot be used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tmux_session.h"
#include "tests/support/x_session.h"

namespace {

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string w;
    while (ss >> w) out.push_back(w);
    return out;
}

std::string why_not_run(bool window) {
    std::string why = window ? x_problem() : tmux_problem();
    if (why.empty()) why = missing_command({"sox", "multimon-ng"});
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    return why;
}

// The trainer with its sound into test.wav of the session's directory: in an 80 x 25 pane, or
// in its window.
const std::string kTrainerLine = "cd @DIR@ && MORZ_AUDIO=wav:@DIR@/test.wav " + std::string(MORZ_BINARY);
class TrainerInTmux : public TmuxSession {
public:
    TrainerInTmux() : TmuxSession(80, 25, kTrainerLine) {}
};
class TrainerInWindow : public XSession {
public:
    TrainerInWindow() : XSession(kTrainerLine) {}
};

// The groups in the right half of the test's lines: screen rows 2 on, after the bar.
std::vector<std::string> revealed_groups(const std::string& screen) {
    std::vector<std::string> lines = text_lines(screen);
    std::vector<std::string> groups;
    const std::string bar = "\xe2\x94\x82";  // the bar, character 179
    for (size_t r = 2; r + 1 < lines.size(); ++r) {
        size_t at = lines[r].find(bar);
        if (at == std::string::npos) break;
        auto row = words(lines[r].substr(at + bar.size()));
        if (row.empty()) break;
        groups.insert(groups.end(), row.begin(), row.end());
    }
    return groups;
}

template <class Trainer>
void decoded_sound_is_the_revealed_test() {
    Trainer t;
    ASSERT_TRUE(t.wait_shows("F1:Menu", 30)) << t.capture();
    t.keys("F1");
    ASSERT_TRUE(t.wait_shows("MOR trainer", 10)) << t.capture();
    t.keys("Enter");
    ASSERT_TRUE(t.wait_shows("Esc: Abort Trainer", 10)) << t.capture();
    // A minute of groups at 200 characters per minute after the preamble, then "+".
    ASSERT_TRUE(t.wait_shows("Tab:Cont Esc:Pause", 120)) << t.capture();
    t.keys("Escape");
    ASSERT_TRUE(t.wait_shows("Tab:Cont Esc:End", 10)) << t.capture();
    std::string screen = t.capture();
    std::vector<std::string> groups = revealed_groups(screen);
    ASSERT_GT(groups.size(), 20u) << screen;
    for (const std::string& g : groups) ASSERT_EQ(g.size(), 5u) << screen;
    t.keys("Escape");
    ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("Tab:Cont") == std::string::npos; }, 10));
    t.keys("F1");
    ASSERT_TRUE(t.wait_shows("MOR trainer", 10));
    t.keys("F10");
    ASSERT_TRUE(t.wait_exit(20)) << t.capture();
    EXPECT_EQ(t.file("status"), "0\n");

    std::string raw = t.dir() + "/test.raw";
    ASSERT_EQ(std::system(("sox " + t.dir() + "/test.wav -t raw -r 22050 -e signed -b 16 -c 1 " + raw + " remix 1").c_str()), 0);
    // The decoder set to the speed as an operator would set it: a dot of 6/200 s, the same
    // gap, the tone's level well above the threshold; its own guessing of these switched off.
    std::string decoded = shell_output("multimon-ng -q -t raw -a MORSE_CW -d 30 -g 30 -x -y -o 2000 " + raw + " 2>/dev/null");
    std::vector<std::string> heard = words(decoded);
    std::vector<std::string> want{"OOOOO", "200", "VVV", "="};
    want.insert(want.end(), groups.begin(), groups.end());
    want.push_back("+");
    EXPECT_EQ(heard, want) << decoded << "\n(the WAV is kept in /tmp/morz-e2e-failed)";
    for (size_t i = 0; i < heard.size() && i < want.size(); ++i) EXPECT_EQ(heard[i], want[i]) << "word " << i;
    if (heard != want) std::system(("rm -rf /tmp/morz-e2e-failed && cp -r " + t.dir() + " /tmp/morz-e2e-failed").c_str());
}

}  // namespace

TEST(EndToEnd, DecodedSoundIsTheRevealedTest) {
    std::string why = why_not_run(false);
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    decoded_sound_is_the_revealed_test<TrainerInTmux>();
}

TEST(WindowEndToEnd, DecodedSoundIsTheRevealedTest) {
    std::string why = why_not_run(true);
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    decoded_sound_is_the_revealed_test<TrainerInWindow>();
}
