// End to end, in tmux: what a terminal program owes its terminal. A terminal it cannot use is
// refused before anything is printed; NO_COLOR gives the terminal's own colours with reverse
// and bold; a locale that is not UTF-8 gets the terminal's line-drawing set and ASCII; and
// the terminal comes back exactly as it was even when the program is killed with SIGKILL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/terminal/cp437.h"
#include "tests/support/tmux_session.h"

namespace {

#define NEED_TMUX_AND(binary)                                                                  \
    do {                                                                                       \
        std::string why = tmux_problem();                                                      \
        if (why.empty() && access(binary, X_OK) != 0) why = std::string("not built: ") + binary; \
        if (!why.empty()) GTEST_SKIP() << "skipped: " << why;                                  \
    } while (0)

// The innermost process of that name under the pane's shell: the program itself, below its
// guardian.
int program_pid(TmuxSession& t, const std::string& name) {
    int pid = std::atoi(t.tmux("list-panes -t t -F '#{pane_pid}'").c_str());
    for (int i = 0; i < 200; ++i) {
        int child = std::atoi(shell_output("pgrep -P " + std::to_string(pid) + " -x " + name).c_str());
        if (child > 0) {
            pid = child;
            continue;
        }
        if (i > 0 && shell_output("pgrep -P " + std::to_string(pid)).empty() &&
            shell_output("ps -o comm= -p " + std::to_string(pid)).rfind(name, 0) == 0)
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

struct Refusal {
    const char* what;
    int rows;
    const char* env;       // before the program; @TI@ is a terminfo directory with "nocup"
    const char* message;   // the one line on standard error, after "morz: "
};

const Refusal kRefusals[] = {
    {"80 x 24 (tmux does not take the size asked for)", 24, "DISPLAY= WAYLAND_DISPLAY=",
     "the terminal has 80 x 24 characters; it needs at least 80 x 25: make the window larger"},
    {"dumb", 25, "TERM=dumb",
     "the terminal type \"dumb\" cannot move the cursor; the trainer needs a full-screen terminal "
     "(xterm, the Linux console, tmux)"},
    {"an entry without cup", 25, "TERMINFO=@TI@ TERM=nocup",
     "the terminal type \"nocup\" cannot move the cursor; the trainer needs a full-screen terminal "
     "(xterm, the Linux console, tmux)"},
    {"an unknown type", 25, "TERM=no-such-terminal", "the terminal type \"no-such-terminal\" is not known"},
    {"no TERM", 25, "env -u TERM", "TERM is not set: the trainer needs to know the terminal type"},
};

}  // namespace

// Refused with one line and status 1, before the banner or anything else is printed, the
// terminal untouched; --help and --version still answer there.
TEST(TerminalConventions, AnUnusableTerminalIsRefusedBeforeAnythingIsPrinted) {
    NEED_TMUX_AND(MORZ_BINARY);
    // A terminal type of our own that has no cursor addressing.
    std::string ti = "/tmp/morz-nocup-" + std::to_string(getpid());
    std::system(("mkdir -p " + ti).c_str());
    std::ofstream(ti + "/nocup.src") << "nocup|no cursor addressing,\n\tcols#80, lines#25, clear=\\E[H\\E[2J,\n";
    ASSERT_EQ(std::system(("tic -o " + ti + " " + ti + "/nocup.src").c_str()), 0);
    for (const Refusal& r : kRefusals) {
        std::string env = r.env;
        if (size_t at = env.find("@TI@"); at != std::string::npos) env.replace(at, 4, ti);
        TmuxSession t(80, r.rows, "echo BEFORE-THE-RUN; cd @DIR@ && " + env + " MORZ_AUDIO=none " + MORZ_BINARY);
        ASSERT_TRUE(t.wait_exit()) << r.what << t.capture();
        EXPECT_EQ(t.file("status"), "1\n") << r.what;
        EXPECT_EQ(t.file("stderr"), std::string("morz: ") + r.message + "\n") << r.what;
        EXPECT_EQ(t.file("after"), t.file("before")) << r.what;
        std::string screen = t.capture();
        EXPECT_NE(screen.find("BEFORE-THE-RUN"), std::string::npos) << r.what << ": the screen was cleared";
        EXPECT_EQ(screen.find("MOR Trainer"), std::string::npos) << r.what << screen;
    }
    std::system(("rm -rf " + ti).c_str());
    struct Answer {
        const char* option;
        std::string shows;
    } answers[] = {{"--help", "Usage: morz [FILE]"}, {"--version", std::string("(morz ") + MORZ_VERSION + " for Linux)"}};
    for (const Answer& a : answers) {
        TmuxSession t(80, 24, std::string("echo BEFORE-THE-RUN; ") + MORZ_BINARY + " " + a.option);
        ASSERT_TRUE(t.wait_exit()) << a.option;
        EXPECT_EQ(t.file("status"), "0\n") << a.option;
        std::string all = t.tmux("capture-pane -p -S - -t t");  // with what scrolled away
        EXPECT_NE(all.find("BEFORE-THE-RUN"), std::string::npos) << a.option;
        EXPECT_NE(all.find(a.shows), std::string::npos) << a.option << all;
    }
}

namespace {

// The cells of a capture-pane -e line as tmux re-encodes them: whether each is bold, reverse
// or coloured. tmux carries the state from line to line.
struct CellLook {
    bool bold = false, reverse = false, coloured = false;
};

std::vector<std::vector<CellLook>> cell_looks(const std::string& escaped) {
    std::vector<std::vector<CellLook>> rows;
    CellLook now;
    bool fg = false, bg = false;
    for (const std::string& line : text_lines(escaped)) {
        std::vector<CellLook> row;
        for (size_t i = 0; i < line.size();) {
            if (line[i] == '\033' && i + 1 < line.size() && line[i + 1] == '[') {
                size_t end = line.find('m', i);
                std::string params = line.substr(i + 2, end - i - 2);
                i = end + 1;
                if (params.empty()) params = "0";
                size_t at = 0;
                while (at <= params.size()) {
                    size_t semi = params.find(';', at);
                    if (semi == std::string::npos) semi = params.size();
                    int p = std::atoi(params.substr(at, semi - at).c_str());
                    at = semi + 1;
                    if (p == 0) now.bold = now.reverse = fg = bg = false;
                    else if (p == 1) now.bold = true;
                    else if (p == 22) now.bold = false;
                    else if (p == 7) now.reverse = true;
                    else if (p == 27) now.reverse = false;
                    else if (p == 39) fg = false;
                    else if (p == 49) bg = false;
                    else if ((p >= 30 && p <= 38) || (p >= 90 && p <= 97)) fg = true;
                    else if ((p >= 40 && p <= 48) || (p >= 100 && p <= 107)) bg = true;
                }
                now.coloured = fg || bg;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(line[i]);
            size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            row.push_back(now);
            i += len;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// The screen check draws all glyphs in four attributes (07h, 1Eh, 70h, 4Fh), four rows each
// from row 1. With NO_COLOR no cell is coloured: a background shows as reverse, a bright
// foreground as bold; without it the cells have colours.
TEST(TerminalConventions, NoColorShowsAttributesAsReverseAndBold) {
    NEED_TMUX_AND(SCREEN_CHECK_BINARY);
    struct Block {
        int attr;
        bool bold, reverse;
    } blocks[] = {{0x07, false, false}, {0x1E, true, true}, {0x70, false, true}, {0x4F, true, true}};
    for (const char* no_color : {"1", ""}) {
        TmuxSession t(80, 25, std::string("NO_COLOR=") + no_color + " MORZ_AUDIO=none " + SCREEN_CHECK_BINARY);
        ASSERT_TRUE(t.wait_shows("KEYS 0")) << t.capture();
        auto looks = cell_looks(t.capture(true));
        ASSERT_GE(looks.size(), 17u);
        bool plain = no_color[0] != '\0';
        for (int b = 0; b < 4; ++b) {
            for (int row = 1 + b * 4; row < 5 + b * 4; ++row) {
                ASSERT_GE(looks[size_t(row)].size(), 48u) << row;
                for (int col = 0; col < 48; ++col) {  // left of the windows
                    const CellLook& c = looks[size_t(row)][size_t(col)];
                    SCOPED_TRACE("NO_COLOR=" + std::string(no_color) + " attribute " + std::to_string(blocks[b].attr) +
                                 " row " + std::to_string(row) + " col " + std::to_string(col));
                    if (plain) {
                        ASSERT_FALSE(c.coloured);
                        ASSERT_EQ(c.bold, blocks[b].bold);
                        ASSERT_EQ(c.reverse, blocks[b].reverse);
                    } else {
                        ASSERT_FALSE(c.reverse);
                        ASSERT_TRUE(c.coloured);  // light grey on black too: the colours are set
                    }
                }
            }
        }
        t.keys("M-x");
        ASSERT_TRUE(t.wait_exit());
    }
}

// In the C locale nothing but ASCII reaches the terminal: the frames are drawn with the
// terminal's line-drawing set (tmux keeps those cells as the VT100 letters, shifted out), the
// other glyphs as ASCII look-alikes; the user's locale is not replaced by a UTF-8 one.
TEST(TerminalConventions, ALocaleWithoutUtf8GetsLineDrawingAndAscii) {
    NEED_TMUX_AND(SCREEN_CHECK_BINARY);
    TmuxSession t(80, 25, std::string("LC_ALL=C MORZ_AUDIO=none ") + SCREEN_CHECK_BINARY);
    ASSERT_TRUE(t.wait_shows("KEYS 0")) << t.capture();
    std::string screen = t.capture();
    for (unsigned char c : screen) ASSERT_LT(c, 0x80) << screen;
    auto lines = text_lines(screen);
    ASSERT_GE(lines.size(), 9u);
    // Window A's frame (row 3 to 8, columns 50 to 73) as VT100 line letters.
    EXPECT_EQ(lines[3].substr(50, 24), "l" + std::string(22, 'q') + "k");
    EXPECT_EQ(lines[5].substr(50, 1), "x");
    EXPECT_EQ(lines[8].substr(50, 24), "m" + std::string(22, 'q') + "j");
    // The upper half of code page 437, first block: accented letters without their accents.
    EXPECT_EQ(lines[3].substr(0, 8), "Cueaaaac");
    std::string escaped = t.capture(true);
    EXPECT_NE(escaped.find('\016'), std::string::npos) << "no shift to the line-drawing set";
    t.keys("M-x");
    ASSERT_TRUE(t.wait_exit());
}

// Every byte has a printable ASCII look-alike, and every line and corner of code page 437 has
// a line-drawing letter, so no glyph turns into a wrong or blank cell.
TEST(TerminalConventions, FallbackGlyphTables) {
    for (int b = 0; b < 256; ++b) {
        char a = pc::cp437_ascii(static_cast<unsigned char>(b));
        EXPECT_TRUE(a >= 32 && a < 127) << b;
    }
    for (int b = 179; b <= 218; ++b) {
        EXPECT_NE(pc::cp437_acs_letter(static_cast<unsigned char>(b)), 0) << "line byte " << b;
    }
    struct Case {
        unsigned char byte;
        char acs;
        char ascii;
    } cases[] = {{179, 'x', '|'}, {196, 'q', '-'}, {218, 'l', '+'}, {217, 'j', '+'}, {249, '~', '.'},
                 {65, 0, 'A'},    {130, 0, 'e'},   {225, 0, 'B'}};
    for (const Case& c : cases) {
        EXPECT_EQ(pc::cp437_acs_letter(c.byte), c.acs) << int(c.byte);
        EXPECT_EQ(pc::cp437_ascii(c.byte), c.ascii) << int(c.byte);
    }
}

// SIGKILL leaves the program no moment to clean up: its guardian puts the terminal back.
// Afterwards the shell's terminal modes are the ones from before, the alternate screen is
// left (the start-up lines show again), and modifyOtherKeys is off: Ctrl+Tab typed into cat
// arrives as a plain Tab, not as an escape sequence.
TEST(TerminalConventions, AfterSigkillTheGuardianRestoresTheTerminal) {
    NEED_TMUX_AND(MORZ_BINARY);
    TmuxSession t(80, 25,
                  "cd @DIR@ && MORZ_AUDIO=none " + std::string(MORZ_BINARY) +
                      "; echo \\$? > @DIR@/killed; stty -g > @DIR@/after-kill; head -n 1 > @DIR@/typed",
                  "set -s extended-keys on\n");
    ASSERT_TRUE(t.wait_shows("F1:Menu", 20)) << t.capture() << t.file("stderr");
    int pid = program_pid(t, "morz");
    ASSERT_GT(pid, 0);
    std::system(("kill -KILL " + std::to_string(pid)).c_str());
    for (int i = 0; i < 100 && t.file("after-kill").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.file("killed"), "137\n");
    EXPECT_EQ(t.file("after-kill"), t.file("before"));
    EXPECT_TRUE(t.wait_shows("MOR Trainer Ver 1.21")) << t.capture();
    EXPECT_EQ(t.capture().find("F1:Menu"), std::string::npos) << t.capture();
    t.keys("C-Tab");
    t.keys("x");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_exit());
    EXPECT_EQ(t.file("typed"), "x\n");  // Ctrl+Tab gives nothing in a plain shell line
}
