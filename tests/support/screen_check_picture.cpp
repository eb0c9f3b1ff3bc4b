/*
 * Rebuilds the expected picture cell by cell and reads the key log back from a captured screen.
 */
#include "tests/support/screen_check_picture.h"

#include <sstream>

#include "tests/support/tmux_session.h"

std::vector<std::vector<CheckCell>> screen_check_cells() {
    std::vector<std::vector<CheckCell>> cells(18, std::vector<CheckCell>(80));
    for (int i = 0; i < 6; ++i) cells[0][size_t(i)] = {uint8_t("GLYPHS"[i]), 0x0F};
    const uint8_t attrs[4] = {0x07, 0x1E, 0x70, 0x4F};
    // A block takes four rows of 64 glyphs: glyph 200 of block 2 is at row 1 + 8 + 3 = 12, column
    // 8.
    for (int block = 0; block < 4; ++block)
        for (int g = 0; g < 256; ++g) cells[size_t(1 + block * 4 + g / 64)][size_t(g % 64)] = {uint8_t(g), attrs[block]};
    // Drawn after the blocks, since the window has to cover their glyphs. The frame uses the line
    // characters of code page 437.
    const int top = 3, left = 50, w = 24, h = 6;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            uint8_t ch = ' ';
            if (r == 0 || r == h - 1) ch = (c == 0) ? (r == 0 ? 218 : 192) : (c == w - 1) ? (r == 0 ? 191 : 217) : 196;
            else if (c == 0 || c == w - 1) ch = 179;
            cells[size_t(top + r)][size_t(left + c)] = {ch, 0x70};
        }
    for (int i = 0; i < 8; ++i) cells[4][size_t(left + 2 + i)] = {uint8_t("WINDOW A"[i]), 0x70};
    return cells;
}

std::vector<std::string> screen_check_key_log(const std::string& screen) {
    std::vector<std::string> out;
    auto lines = text_lines(screen);
    // The log is in rows 19 to 22; a shorter screen gives fewer entries.
    for (size_t r = 19; r < 23 && r < lines.size(); ++r) {
        std::stringstream ss(lines[r]);
        std::string e;
        while (ss >> e) out.push_back(e);
    }
    return out;
}

