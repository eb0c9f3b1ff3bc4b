// End to end in a real X server: the screen check program (tools/screen_check.cpp) runs with
// MORZ_SCREEN=window under Xvfb. A screenshot of the window must show every cell it drew
// pixel for pixel as the font's own bitmap in the attribute's colours, scaled by two (and once,
// centred, in a smaller window), with the cursor blinking where the BIOS put it; keys typed
// with xdotool must arrive as the PC's BIOS words with the shift flags held, and a held key
// repeat as the PC's typematic. Skips with the reason when Xvfb, xdotool or xwd are missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/window/vga_font.h"
#include "tests/support/screen_check_picture.h"
#include "tests/support/tmux_session.h"
#include "tests/support/x_session.h"

namespace {

#define NEED_X()                                                \
    do {                                                        \
        std::string why = x_problem();                          \
        if (!why.empty()) GTEST_SKIP() << "skipped: " << why;   \
    } while (0)

// The 16 colours of the colour text modes.
constexpr uint32_t kColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Font pixels of cell (row, col) that differ from the glyph in its colours (blink off: the
// attributes here have bit 7 clear).
int wrong_pixels(const Image& shot, const ScreenLayout& l, int row, int col, const CheckCell& cell) {
    int wrong = 0;
    for (int y = 0; y < 16 * l.scale; ++y)
        for (int x = 0; x < 8 * l.scale; ++x) {
            bool ink = (pc::kVgaFont[cell.ch][y / l.scale] & (0x80 >> (x / l.scale))) != 0;
            uint32_t want = kColours[ink ? (cell.attr & 0x0F) : (cell.attr >> 4)];
            if (shot.at(l.left + col * 8 * l.scale + x, l.top + row * 16 * l.scale + y) != want) ++wrong;
        }
    return wrong;
}

class ScreenCheckWindow : public XSession {
public:
    explicit ScreenCheckWindow(const std::string& env = "")
        : XSession("MORZ_AUDIO=none " + env + " " + std::string(SCREEN_CHECK_BINARY)) {}
};

}  // namespace

TEST(WindowEndToEnd, EveryCellIsTheFontsBitmapInItsColours) {
    NEED_X();
    ScreenCheckWindow x;
    ASSERT_TRUE(x.window_open()) << x.file("stderr");
    ASSERT_TRUE(x.wait_shows("KEYS 0.")) << x.capture() << x.file("stderr");
    Image shot = x.screenshot();
    ASSERT_EQ(shot.width, 1280);  // the 1280 x 800 screen holds the text screen twice over
    ASSERT_EQ(shot.height, 800);
    ScreenLayout l = layout_of(shot, 25);
    EXPECT_EQ(l.scale, 2);
    auto want = screen_check_cells();
    for (int row = 0; row < 18; ++row)
        for (int col = 0; col < 80; ++col) {
            if (row == 0 && col == 7) continue;  // the cursor's cell
            EXPECT_EQ(wrong_pixels(shot, l, row, col, want[size_t(row)][size_t(col)]), 0)
                << "cell " << row << "," << col << " byte " << int(want[size_t(row)][size_t(col)].ch);
        }

    // The cursor at (0, 7), shaped 6-7 by the BIOS: scan lines 13 and 14 of the blank cell in
    // light grey while it is on, nothing while it is off; both within a second of looking.
    bool seen_on = false, seen_off = false;
    for (int i = 0; i < 40 && !(seen_on && seen_off); ++i) {
        Image s = x.screenshot();
        CheckCell blank{' ', 0x07};
        bool off = wrong_pixels(s, l, 0, 7, blank) == 0;
        int lit = 0, dark = 0;
        for (int y = 0; y < 32; ++y)
            for (int xx = 0; xx < 16; ++xx) {
                uint32_t p = s.at(l.left + 7 * 16 + xx, l.top + y);
                bool cursor_row = y / 2 == 13 || y / 2 == 14;
                if (cursor_row && p == kColours[7]) ++lit;
                if (!cursor_row && p == kColours[0]) ++dark;
            }
        if (lit == 2 * 2 * 8 * 2 && dark == 14 * 2 * 16) seen_on = true;
        if (off) seen_off = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_TRUE(seen_on);
    EXPECT_TRUE(seen_off);

    // Made smaller than twice the screen, the window shows it once, centred, cells unchanged.
    x.xdotool("windowsize --sync " + x.window() + " 1000 700");
    Image small;
    for (int i = 0; i < 50 && small.width != 1000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        small = x.screenshot();
    }
    ASSERT_EQ(small.width, 1000);
    ASSERT_EQ(small.height, 700);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the next look repaints
    small = x.screenshot();
    ScreenLayout m = layout_of(small, 25);
    EXPECT_EQ(m.scale, 1);
    EXPECT_EQ(m.left, 180);
    EXPECT_EQ(m.top, 150);
    for (int row = 1; row < 18; ++row)
        for (int col = 0; col < 80; ++col)
            EXPECT_EQ(wrong_pixels(small, m, row, col, want[size_t(row)][size_t(col)]), 0) << "cell " << row << "," << col;
    EXPECT_EQ(small.at(179, 150), 0u);  // black around the screen
    EXPECT_EQ(small.at(180 + 640, 150 + 399), 0u);
    x.keys_one_by_one("M-x");
    ASSERT_TRUE(x.wait_exit());
    EXPECT_EQ(x.file("status"), "0\n");
}

TEST(WindowEndToEnd, KeysArriveAsThePcsBiosWords) {
    NEED_X();
    ScreenCheckWindow x;
    ASSERT_TRUE(x.window_open()) << x.file("stderr");
    ASSERT_TRUE(x.wait_shows("KEYS 0.")) << x.capture() << x.file("stderr");
    struct KeyCase { const char* key; const char* word; };  // tmux's name, the word and flags logged
    const std::vector<KeyCase> keys = {
        {"F1", "3B00:00"},     {"F5", "3F00:00"},      {"F7", "4100:00"},     {"F8", "4200:00"},
        {"F10", "4400:00"},    {"C-F7", "6400:04"},    {"C-F10", "6700:04"},  {"M-F1", "6800:08"},
        {"M-F4", "6B00:08"},   {"M-F9", "7000:08"},    {"M-F10", "7100:08"},  {"M-q", "1000:08"},
        {"M-v", "2F00:08"},    {"BTab", "0F00:02"},    {"Tab", "0F09:00"},    {"C-Tab", "9400:04"},
        {"BSpace", "0E08:00"}, {"C-BSpace", "0E7F:04"}, {"Enter", "1C0D:00"}, {"KP_Enter", "E00D:00"},
        {"Up", "48E0:00"},     {"KP_Up", "4800:00"},   {"PgUp", "49E0:00"},   {"DC", "53E0:00"},
        {"C-a", "1E01:04"},    {"C-c", "2E03:04"},     {"q", "1071:00"},      {"Q", "1051:02"},
        {"5", "0635:00"},      {"S-Space", "3920:02"}, {"C-Space", "3920:04"}, {"M-1", "7800:08"},
        {"C-2", "0300:04"},    {"Escape", "011B:00"},  {"slash", "352F:00"},  {"F12", "8600:00"},
    };
    for (size_t first = 0; first < keys.size(); first += 10) {
        size_t last = std::min(keys.size(), first + 10);
        std::string names;
        for (size_t i = first; i < last; ++i) names += std::string(" ") + keys[i].key;
        x.keys_one_by_one(names);
        ASSERT_TRUE(x.wait_shows("KEYS " + std::to_string(last) + ".")) << x.capture();
        auto log = screen_check_key_log(x.capture());
        for (size_t i = first; i < last; ++i) {
            ASSERT_LT(i % 40, log.size());
            EXPECT_EQ(log[i % 40], keys[i].word) << "key " << keys[i].key;
        }
    }
    x.keys_one_by_one("M-x");
    ASSERT_TRUE(x.wait_exit());
    EXPECT_EQ(x.file("status"), "0\n");
}

TEST(WindowEndToEnd, AHeldKeyRepeatsAsThePcsTypematic) {
    NEED_X();
    ScreenCheckWindow x;
    ASSERT_TRUE(x.window_open()) << x.file("stderr");
    ASSERT_TRUE(x.wait_shows("KEYS 0.")) << x.capture() << x.file("stderr");
    // Held for 1.5 s: the press, then after 500 ms about 10.9 repeats a second (12 in all);
    // the X server's own repeat (its default: 660 ms, then 25 a second) is not used.
    x.xdotool("keydown q sleep 1.5 keyup q");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string screen = x.capture();
    size_t at = screen.find("KEYS ");
    ASSERT_NE(at, std::string::npos) << screen;
    int keys = std::atoi(screen.c_str() + at + 5);
    EXPECT_GE(keys, 8) << screen;
    EXPECT_LE(keys, 15) << screen;
    for (const std::string& entry : screen_check_key_log(screen)) EXPECT_EQ(entry, "1071:00");
    x.keys_one_by_one("M-x");
    ASSERT_TRUE(x.wait_exit());
}

TEST(WindowEndToEnd, FiftyRowsWhenAsked) {
    NEED_X();
    ScreenCheckWindow x("MORZ_ROWS=50");
    ASSERT_TRUE(x.window_open()) << x.file("stderr");
    ASSERT_TRUE(x.wait_shows("KEYS 0.")) << x.capture() << x.file("stderr");
    Image shot = x.screenshot();
    EXPECT_EQ(shot.width, 640);  // 50 rows of 16 lines fill the 800-line screen once
    EXPECT_EQ(shot.height, 800);
    auto lines = text_lines(x.capture());
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[49].rfind("ROWS 50", 0), 0u) << lines[49];
    x.keys_one_by_one("M-x");
    ASSERT_TRUE(x.wait_exit());
}

TEST(WindowEndToEnd, NoDisplayIsOneLineAndStatus1) {
    std::string out = shell_output("cd /tmp && env -u DISPLAY -u WAYLAND_DISPLAY MORZ_SCREEN=window MORZ_AUDIO=none " +
                                   std::string(MORZ_BINARY) + " 2>&1 >/dev/null; echo status $?");
    EXPECT_EQ(out, "morz: no display for the window: neither DISPLAY nor WAYLAND_DISPLAY is set\nstatus 1\n");
    out = shell_output("cd /tmp && MORZ_SCREEN=tty " + std::string(MORZ_BINARY) + " 2>&1 >/dev/null; echo status $?");
    EXPECT_EQ(out, "morz: MORZ_SCREEN=\"tty\" is not one of: terminal, window\nstatus 2\n");
}
