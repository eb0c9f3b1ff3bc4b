// End to end: the trainer itself in tmux, started in an empty directory. A few groups typed,
// F2 adds a separator, F3 saves; in the menu the speed is typed, AutoSpace switched off, the
// document saved under a new name and the program quit with Y. The files must hold exactly the
// document and the settings; started again on the new name, the trainer shows the document with
// its last line on row 1. Skips with the reason when tmux cannot be used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string why_not_tmux() {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) return "tmux is not installed";
    std::string sock = "morz-doc-probe-" + std::to_string(getpid());
    int rc = std::system(("tmux -L " + sock + " -f /dev/null new-session -d -s probe 'sleep 2' >/dev/null 2>&1").c_str());
    std::system(("tmux -L " + sock + " kill-server >/dev/null 2>&1").c_str());
    if (rc != 0) return "tmux cannot start a server here";
    if (access(MORZ_BINARY, X_OK) != 0) return std::string("the trainer is not built at ") + MORZ_BINARY;
    return "";
}

// One tmux server with the trainer in a 80 x 25 pane, in a directory of its own.
class Terminal {
public:
    explicit Terminal(const std::string& directory) : dir(directory) {
        sock_ = "morz-doc-" + std::to_string(getpid()) + "-" + std::to_string(++count_);
        std::ofstream(dir + "/../tmux.conf") << "set -s escape-time 10\n";
    }
    ~Terminal() { tmux("kill-server"); }
    void start(const std::string& args) {
        std::remove((dir + "/../status").c_str());
        std::string inner = "cd " + dir + " && MORZ_AUDIO=none " + MORZ_BINARY + " " + args + " 2>../stderr; echo \\$? > ../status; sleep 600";
        tmux("new-session -d -x 80 -y 25 -s t \"sh -c '" + inner + "'\"");
    }
    std::string tmux(const std::string& args) {
        return run("tmux -L " + sock_ + " -f " + dir + "/../tmux.conf " + args + " 2>&1");
    }
    std::string capture() { return tmux("capture-pane -p -t t"); }
    // Keys one at a time, each given time to arrive on its own.
    void keys(const std::string& k) {
        std::stringstream ss(k);
        std::string key;
        while (ss >> key) {
            tmux("send-keys -t t " + key);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
    }
    bool wait_for(const std::function<bool(const std::string&)>& pred, int seconds) {
        for (int i = 0; i < seconds * 10; ++i) {
            if (pred(capture())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    bool wait_shows(const std::string& text, int seconds) {
        return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; }, seconds);
    }
    bool wait_exit(int seconds) {
        for (int i = 0; i < seconds * 10; ++i) {
            if (!file_bytes(dir + "/../status").empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string status() { return file_bytes(dir + "/../status"); }
    std::string dir;

private:
    std::string sock_;
    static inline int count_ = 0;
};

std::string screen_row(const std::string& screen, int row) {
    std::stringstream ss(screen);
    std::string line;
    for (int r = 0; r <= row && std::getline(ss, line); ++r) {
    }
    return line;
}

}  // namespace

TEST(EndToEnd, CopyDocumentSavedAsNewNameAndShownAgain) {
    std::string why = why_not_tmux();
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    char tmpl[] = "/tmp/morz-doc-XXXXXX";
    std::string top = mkdtemp(tmpl);
    struct Remove {
        std::string path;
        ~Remove() { std::system(("rm -rf " + path).c_str()); }
    } remove_top{top};
    std::string dir = top + "/work";
    ASSERT_EQ(std::system(("mkdir " + dir).c_str()), 0);

    std::string copy_line = "  ABCDE FGHIJ" + std::string(27, ' ') + "\xB3\r\n";
    std::string separator(79, '\xC4');
    for (int c : {1, 7, 13, 19, 25, 31, 37}) separator[size_t(c)] = '\xF9';
    separator[40] = '\xB3';
    std::string document = copy_line + separator + "\r\n";
    {
        Terminal t(dir);
        t.start("");
        ASSERT_TRUE(t.wait_shows("UNTITLED.TXT", 30)) << t.capture();
        EXPECT_NE(screen_row(t.capture(), 0).find("AS On "), std::string::npos) << t.capture();
        t.keys("A B C D E F G H I J");  // AutoSpace: the second group starts after the gap
        ASSERT_TRUE(t.wait_shows("ABCDE FGHIJ", 10)) << t.capture();
        t.keys("F2 F3");
        ASSERT_TRUE(t.wait_for([&](const std::string&) { return file_bytes(dir + "/UNTITLED.TXT") == document; }, 10))
            << file_bytes(dir + "/UNTITLED.TXT");

        t.keys("F1");
        ASSERT_TRUE(t.wait_shows("MOR trainer", 10)) << t.capture();
        t.keys("Down Down Down Down Down Enter 3 0 0 Enter");  // Speed
        ASSERT_TRUE(t.wait_shows("Speed          300   paris", 10)) << t.capture();
        t.keys("Down Down Down Down Down Down Down Down Down Down Enter");  // AutoSpace
        ASSERT_TRUE(t.wait_shows("AS Off", 10)) << t.capture();
        t.keys("Up Up Up Up Up Up Up Up Up Up Up Up Up Enter n e w d o c Enter");  // Save As
        ASSERT_TRUE(t.wait_shows("NEWDOC.TXT", 10)) << t.capture();
        ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("MOR trainer") == std::string::npos; }, 10))
            << t.capture();

        t.keys("F1");
        ASSERT_TRUE(t.wait_shows("MOR trainer", 10)) << t.capture();
        t.keys("Down Down Down Enter");
        ASSERT_TRUE(t.wait_shows("Quit: Save file? (Y/N)", 10)) << t.capture();
        t.keys("y");
        ASSERT_TRUE(t.wait_exit(20)) << t.capture();
        EXPECT_EQ(t.status(), "0\n");
    }
    EXPECT_EQ(file_bytes(dir + "/NEWDOC.TXT"), document);
    EXPECT_EQ(file_bytes(dir + "/UNTITLED.TXT"), document);
    EXPECT_EQ(file_bytes(dir + "/MORZ.INI"), "?/,.=*\r\n0\r\n");

    {
        Terminal t(dir);
        t.start("newdoc");
        ASSERT_TRUE(t.wait_shows("NEWDOC.TXT", 30)) << t.capture();
        std::string screen = t.capture();
        EXPECT_EQ(screen_row(screen, 0).substr(0, 8), "    2: 1") << screen;
        EXPECT_NE(screen_row(screen, 0).find("AS Off"), std::string::npos) << screen;
        // Row 1 is the separator, the last line; the copy line is scrolled above the view.
        EXPECT_EQ(screen_row(screen, 1).rfind("\xE2\x94\x80\xE2\x88\x99\xE2\x94\x80", 0), 0u) << screen;
        EXPECT_EQ(screen.find("ABCDE"), std::string::npos) << screen;
        t.keys("F1");
        ASSERT_TRUE(t.wait_shows("MOR trainer", 10)) << t.capture();
        t.keys("F10");
        ASSERT_TRUE(t.wait_exit(20)) << t.capture();
        EXPECT_EQ(t.status(), "0\n");
    }
    EXPECT_EQ(file_bytes(dir + "/NEWDOC.TXT"), document);  // F10 does not save
}
