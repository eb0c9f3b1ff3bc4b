// End to end: the screen check program (tools/screen_check.cpp) runs on the host machine inside
// tmux; tmux capture-pane shows the cells it drew and the key words of keys sent with
// tmux send-keys. Installs tmux when it is missing and it can (as root); skips only where
// tmux cannot run at all.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/terminal/cp437.h"
#include "tests/support/screen_check_picture.h"
#include "tests/support/tmux_session.h"

namespace {

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The screen check program in a pane of cols x rows.
class Tmux : public TmuxSession {
public:
    Tmux(int rows, const std::string& options, int cols = 80, const std::string& env = "", const std::string& args = "")
        : TmuxSession(cols, rows,
                      "echo BEFORE-THE-RUN; MORZ_AUDIO=none " + env + " " + SCREEN_CHECK_BINARY + " " + args, options) {}
    int pid() {
        std::string s = capture();
        size_t at = s.find("PID ");
        return at == std::string::npos ? -1 : std::atoi(s.c_str() + at + 4);
    }
};

#define NEED_TMUX()                                                   \
    do {                                                              \
        std::string why = tmux_problem();                             \
        if (!why.empty()) GTEST_SKIP() << "skipped: " << why;         \
    } while (0)

// The screen the check program draws, rows 0 to 16, as tmux shows it.
std::vector<std::string> expected_screen() {
    std::vector<std::string> lines;
    auto cells = screen_check_cells();
    for (int r = 0; r < 17; ++r) {
        std::string s;
        for (const CheckCell& c : cells[size_t(r)]) s += pc::cp437_utf8(c.ch);
        lines.push_back(rtrim(s));
    }
    return lines;
}

struct KeyCase {
    const char* key;   // as tmux send-keys names it
    const char* word;  // BIOS word and shift flags as the program echoes them
};

// The keys the trainer's handlers test, as tmux sends them.
const std::vector<KeyCase> kKeys = {
    {"F1", "3B00:00"},      {"F2", "3C00:00"},      {"F3", "3D00:00"},      {"F4", "3E00:00"},
    {"F5", "3F00:00"},      {"F7", "4100:00"},      {"F8", "4200:00"},      {"F10", "4400:00"},
    {"C-F7", "6400:04"},    {"C-F8", "6500:04"},    {"C-F9", "6600:04"},    {"C-F10", "6700:04"},
    {"M-F1", "6800:08"},    {"M-F5", "6C00:08"},    {"M-F7", "6E00:08"},    {"M-F8", "6F00:08"},
    {"M-F9", "7000:08"},    {"M-F10", "7100:08"},   {"M-q", "1000:08"},     {"M-w", "1100:08"},
    {"M-r", "1300:08"},     {"M-p", "1900:08"},     {"M-a", "1E00:08"},     {"M-s", "1F00:08"},
    {"M-f", "2100:08"},     {"M-k", "2500:08"},     {"M-z", "2C00:08"},     {"M-v", "2F00:08"},
    {"BTab", "0F00:02"},    {"Tab", "0F09:00"},     {"C-Tab", "9400:04"},   {"BSpace", "0E08:00"},
    {"C-BSpace", "0E7F:04"}, {"Enter", "1C0D:00"},  {"Up", "48E0:00"},      {"Down", "50E0:00"},
    {"Left", "4BE0:00"},    {"Right", "4DE0:00"},   {"PPage", "49E0:00"},   {"NPage", "51E0:00"},
    {"IC", "52E0:00"},      {"DC", "53E0:00"},      {"C-a", "1E01:04"},     {"C-c", "2E03:04"},
    {"C-z", "2C1A:04"},     {"q", "1071:00"},       {"Q", "1051:02"},       {"5", "0635:00"},
    {"Space", "3920:00"},   {"C-Space", "3920:02"}, {"S-Space", "3920:02"},
};

void check_screen_and_keys(int rows, const std::string& options) {
    Tmux t(rows, options);
    ASSERT_TRUE(t.wait_shows("KEYS 0")) << t.capture() << t.file("stderr");
    std::string rows_text = "ROWS " + std::to_string(rows);
    auto lines = text_lines(t.capture());
    ASSERT_EQ(int(lines.size()), rows);
    EXPECT_EQ(lines[size_t(rows - 1)].rfind(rows_text, 0), 0u) << lines[size_t(rows - 1)];
    auto want = expected_screen();
    for (size_t r = 0; r < want.size(); ++r) EXPECT_EQ(rtrim(lines[r]), want[r]) << "row " << r;

    // Attributes: bright white (0Fh), yellow on blue (1Eh), black on light grey (70h), bright
    // white on red (4Fh), as tmux re-encodes what the program sent.
    auto coloured = text_lines(t.capture(true));
    ASSERT_GT(coloured.size(), 13u);
    EXPECT_EQ(coloured[0].rfind("\033[97m\033[40mGLYPHS", 0), 0u) << coloured[0];
    EXPECT_EQ(coloured[5].rfind("\033[93m\033[44m ", 0), 0u) << coloured[5];
    EXPECT_EQ(coloured[9].rfind("\033[30m\033[47m ", 0), 0u) << coloured[9];
    EXPECT_EQ(coloured[13].rfind("\033[97m\033[41m ", 0), 0u) << coloured[13];

    // Keys, in groups smaller than the 15-key buffer, and a lone Esc on its own at the end.
    // The program logs key i at entry i % 40.
    std::vector<KeyCase> keys = kKeys;
    keys.push_back({"Escape", "011B:00"});
    for (size_t first = 0; first < keys.size(); first += 10) {
        size_t last = std::min(keys.size(), first + 10);
        for (size_t i = first; i < last; ++i) {
            if (std::string(keys[i].key) == "Escape") std::this_thread::sleep_for(std::chrono::milliseconds(100));
            t.keys(keys[i].key);
        }
        ASSERT_TRUE(t.wait_shows("KEYS " + std::to_string(last) + ".")) << t.capture();
        auto log = screen_check_key_log(t.capture());
        for (size_t i = first; i < last; ++i) {
            ASSERT_LT(i % 40, log.size());
            EXPECT_EQ(log[i % 40], keys[i].word) << "tmux key " << keys[i].key;
        }
    }

    t.keys("M-x");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.file("status"), "0\n");
    EXPECT_EQ(t.file("after"), t.file("before"));  // terminal modes as they were
    // The first clear cleared the terminal; the plain line printed after it stays when the
    // full-screen display has ended.
    std::string after = t.capture();
    EXPECT_EQ(text_lines(after)[0], "Screen check: plain start-up line") << after;
    EXPECT_EQ(after.find("BEFORE-THE-RUN"), std::string::npos) << after;
}

TEST(TmuxTerminal, Screen80x25AndKeys) {
    NEED_TMUX();
    check_screen_and_keys(25, "");
}

TEST(TmuxTerminal, Screen80x50AndKeysWithExtendedKeys) {
    NEED_TMUX();
    check_screen_and_keys(50, "set -s extended-keys on\n");
}

TEST(TmuxTerminal, SignalsAndCrashesRestoreTheTerminal) {
    NEED_TMUX();
    struct Way { const char* how; int status; } ways[] = {
        {"TERM", 128 + SIGTERM}, {"HUP", 128 + SIGHUP}, {"SEGV", 128 + SIGSEGV}, {"M-b", 128 + SIGABRT},
    };
    for (const Way& w : ways) {
        Tmux t(25, "");
        ASSERT_TRUE(t.wait_shows("KEYS 0")) << t.capture();
        t.keys("C-c");  // a key, not a signal
        ASSERT_TRUE(t.wait_shows("KEYS 1")) << t.capture();
        if (w.how[0] == 'M') t.keys(w.how);
        else std::system(("kill -" + std::string(w.how) + " " + std::to_string(t.pid())).c_str());
        ASSERT_TRUE(t.wait_exit()) << w.how;
        EXPECT_EQ(t.file("status"), std::to_string(w.status) + "\n") << w.how;
        EXPECT_EQ(t.file("after"), t.file("before")) << w.how;
        EXPECT_NE(t.capture().find("Screen check: plain start-up line"), std::string::npos) << w.how << t.capture();
    }
}

TEST(TmuxTerminal, TooSmallOrUnknownEndsAndShrinkingShowsANotice) {
    NEED_TMUX();
    {
        Tmux t(24, "");
        ASSERT_TRUE(t.wait_exit());
        EXPECT_EQ(t.file("status"), "1\n");
        EXPECT_EQ(t.file("stderr").rfind("screen_check: the terminal has 80 x 24 characters; it needs at least 80 x 25: ", 0), 0u)
            << t.file("stderr");
        EXPECT_EQ(t.file("after"), t.file("before"));
    }
    {
        Tmux t(25, "", 80, "TERM=no-such-terminal");
        ASSERT_TRUE(t.wait_exit());
        EXPECT_EQ(t.file("status"), "1\n");
        EXPECT_EQ(t.file("stderr"), "screen_check: the terminal type \"no-such-terminal\" is not known\n");
    }
    Tmux t(30, "");
    ASSERT_TRUE(t.wait_shows("KEYS 0")) << t.capture();
    t.tmux("resize-window -t t -x 70 -y 30");
    ASSERT_TRUE(t.wait_shows("Terminal too small")) << t.capture();
    t.keys("a");  // keys still arrive while the notice shows
    // On a very small terminal the notice is wrapped: the size needed can still be read.
    t.tmux("resize-window -t t -x 20 -y 10");
    ASSERT_TRUE(t.wait_shows("20 x 10")) << t.capture();
    std::string joined;
    for (const std::string& l : text_lines(t.capture())) joined += rtrim(l) + " ";
    EXPECT_NE(joined.find("Terminal too small: 20 x 10, needs 80 x 30"), std::string::npos) << joined;
    t.tmux("resize-window -t t -x 80 -y 30");
    ASSERT_TRUE(t.wait_shows("KEYS 1")) << t.capture();
    EXPECT_TRUE(t.wait_shows("ROWS 30"));  // the geometry stayed
    auto lines = text_lines(t.capture());
    auto want = expected_screen();
    ASSERT_GE(lines.size(), want.size());
    for (size_t r = 0; r < want.size(); ++r) EXPECT_EQ(rtrim(lines[r]), want[r]) << "row " << r;
    t.keys("M-x");
    ASSERT_TRUE(t.wait_exit());
}

// A program that draws without clearing the screen first gets the full-screen display too.
TEST(TmuxTerminal, DrawingWithoutAClearStartsTheDisplay) {
    NEED_TMUX();
    Tmux t(25, "", 80, "", "--draw-without-clear");
    ASSERT_TRUE(t.wait_shows("KEYS 0")) << t.capture();
    auto lines = text_lines(t.capture());
    auto want = expected_screen();
    for (size_t r = 0; r < want.size(); ++r) EXPECT_EQ(rtrim(lines[r]), want[r]) << "row " << r;
    t.keys("M-x");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.file("after"), t.file("before"));
}

// The BIOS data area holds rows - 1 in a byte that is read as signed: 128 rows at most.
TEST(TmuxTerminal, ATallTerminalGivesAtMost128Rows) {
    NEED_TMUX();
    Tmux t(150, "");
    ASSERT_TRUE(t.wait_shows("KEYS 0")) << t.capture();
    auto lines = text_lines(t.capture());
    ASSERT_GE(lines.size(), 128u);
    EXPECT_EQ(lines[127].rfind("ROWS 128 ", 0), 0u) << lines[127];
    t.keys("M-x");
    ASSERT_TRUE(t.wait_exit());
}

TEST(HostTerminal, WithoutATerminalOneLineAndStatusOne) {
    std::string dir = "/tmp/morz-noterm-" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    int rc = std::system(("MORZ_AUDIO=none " + std::string(SCREEN_CHECK_BINARY) + " </dev/null >" + dir + "/out 2>" + dir + "/err").c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    EXPECT_EQ(file_text(dir + "/err"), "screen_check: standard input and output must be a terminal\n");
    EXPECT_EQ(file_text(dir + "/out"), "Screen check: plain start-up line\n");  // printed before the screen was needed
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
