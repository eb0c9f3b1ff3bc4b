// What the screen check program (tools/screen_check.cpp) draws and logs, for the tests that
// read it back from tmux or from a screenshot of its window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CheckCell {
    uint8_t ch = ' ', attr = 7;
};

// Rows 0 to 17: the title, four blocks of all 256 glyphs in four attributes, window A over
// them (window B was shown and hidden again).
std::vector<std::vector<CheckCell>> screen_check_cells();

// The key log rows of a screen as text: its entries ("WORD:FLAGS") in the order read.
std::vector<std::string> screen_check_key_log(const std::string& screen);
