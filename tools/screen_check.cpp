// A check of the terminal back end: runs on the host machine, prints a plain start-up line,
// then draws all 256 glyphs in four attributes with two overlapping windows over them (the
// upper one hidden again), and echoes the BIOS word and shift flags of every key it reads.
// Alt+X ends it; Alt+B makes it abort (to check that a crash restores the terminal).
// With --draw-without-clear it draws straight after the plain line, without a second clear.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/host/host_pc.h"
#include "pc/pc.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"

namespace {

constexpr uint8_t kGlyphAttrs[4] = {0x07, 0x1E, 0x70, 0x4F};
constexpr int kLogRow = 19;        // key log: rows 19.., ten entries of 8 characters a row
constexpr int kEntriesPerRow = 10;

void draw_glyphs() {
    for (int block = 0; block < 4; ++block)
        for (int g = 0; g < 256; ++g) {
            int row = 1 + block * 4 + g / 64;
            int col = g % 64;
            screen_put_char(int16_t(row), int16_t(col), uint8_t(g), kGlyphAttrs[block]);
        }
}

int16_t framed_window(int16_t width, int16_t height, const char* text) {
    int16_t win = window_create(width, height);
    window_clear(win, 0x70);
    window_draw_frame(win, 0, 0, int16_t(height - 1), int16_t(width - 1), 0x70);
    window_put_text(win, 1, 2, text, 0x70);
    return win;
}

void status(const char* text) {
    int16_t row = int16_t(screen.screen_rows - 1);
    screen_scroll(row, 0, row, 79, 0, 7);
    screen_put_text(row, 0, text, 7);
}

}  // namespace

int main(int argc, char** argv) {
    bool clear_first = !(argc > 1 && std::strcmp(argv[1], "--draw-without-clear") == 0);
    pc::HostPc host;

    break_ignore();
    screen_read_geometry();
    screen_clear(7);
    pc::con_printf("Screen check: plain start-up line\n");
    if (clear_first) screen_clear(7);  // the full-screen display begins here
    cursor_hide();
    screen_put_text(0, 0, "GLYPHS", 0x0F);
    draw_glyphs();
    int16_t a = framed_window(24, 6, "WINDOW A");
    int16_t b = framed_window(20, 5, "WINDOW B");
    window_show(a, 3, 50);
    window_show(b, 5, 58);
    window_hide(b);
    char line[80];
    std::snprintf(line, sizeof line, "ROWS %d PID %d KEYS 0.", screen.screen_rows, int(getpid()));
    status(line);
    cursor_set(0, 7);
    cursor_show();

    int keys = 0;
    for (;;) {
        if (!key_waiting()) {
            pc::idle(1000000);
            continue;
        }
        uint16_t word = key_read();
        unsigned shift = shift_state();
        std::snprintf(line, sizeof line, "%04X:%02X ", word, shift);
        int row = kLogRow + (keys / kEntriesPerRow) % 4;
        screen_put_text(int16_t(row), int16_t((keys % kEntriesPerRow) * 8), line, 7);
        ++keys;
        std::snprintf(line, sizeof line, "ROWS %d PID %d KEYS %d.", screen.screen_rows, int(getpid()), keys);
        status(line);
        if (word == 0x3000) std::abort();
        if (word == 0x2D00) break;
    }
    break_default();
    screen_clear(7);
    cursor_show();
    pc::dos_exit(0);
}
