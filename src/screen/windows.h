// Pop-up text windows: an off-screen cell buffer of two planes (content, and the screen saved
// under the window), shown with save-under and hidden by putting the saved cells back.
#pragma once
#include <cstdint>
#include <memory>

constexpr int16_t MAX_WINDOWS = 25;

struct TextWindow {
    uint8_t* cells = nullptr;  // width * height * 4 bytes: content plane, then saved plane
    int16_t width = 0;
    int16_t height = 0;
    int16_t screen_row = -1;
    int16_t screen_col = -1;
    bool shown = false;  // between window_show and window_hide
};

struct WindowTable {
    TextWindow window_table[MAX_WINDOWS];
    int16_t last_window = -1;
    // The cell buffers, owned here so that a fresh start of the program gives them back.
    std::unique_ptr<uint8_t[]> buffers[MAX_WINDOWS];
};
extern WindowTable windows;

int16_t window_create(int16_t width, int16_t height);
void window_clear(int16_t win, uint8_t attr);
void window_put_cell(int16_t win, int16_t row, int16_t col, uint8_t ch, uint8_t attr);
void window_put_text(int16_t win, int16_t row, int16_t col, const char* text, uint8_t attr);
void window_set_row_attr(int16_t win, int16_t row, uint8_t attr);
void window_draw_frame(int16_t win, int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr);
void window_show(int16_t win, int16_t row, int16_t col);
void window_refresh(int16_t win);
void window_hide(int16_t win);
void window_set_cursor(int16_t win, int16_t row, int16_t col);
// True when a shown window covers a cell of the screen rows first to last.
bool window_over_rows(int16_t first, int16_t last);
