#include "src/screen/windows.h"

#include <new>

#include "pc/pc.h"
#include "src/screen/screen.h"

WindowTable windows;

namespace {
// A handle of a window that exists. A negative handle (the -1 of a failed window_create)
// is refused too: it would reach outside the table.
bool valid(int16_t win) { return win >= 0 && win <= windows.last_window; }

uint8_t* screen_cell(int16_t row, int16_t col) {
    return pc::linear_ptr(0xB8000 + uint32_t(row * screen.screen_columns + col) * 2);
}

// Copies a plane of the window to the screen at its stored position.
void plane_to_screen(const TextWindow& w, const uint8_t* plane) {
    for (int16_t r = 0; r < w.height; ++r) {
        for (int16_t c = 0; c < w.width; ++c) {
            const uint8_t* src = plane + (r * w.width + c) * 2;
            uint8_t* dst = screen_cell(int16_t(w.screen_row + r), int16_t(w.screen_col + c));
            dst[0] = src[0];
            dst[1] = src[1];
        }
    }
}
}  // namespace

// The buffer comes from the C++ heap, which stands for the far heap here. Its byte count
// is a 16-bit value: a window too big for that (or of negative size) is refused like a
// failed allocation, rather than given a buffer smaller than its cells.
int16_t window_create(int16_t width, int16_t height) {
    if (windows.last_window >= MAX_WINDOWS - 1) return -1;
    int16_t h = int16_t(windows.last_window + 1);
    int32_t size = int32_t(width) * height * 4;
    if (width < 0 || height < 0 || size > 0xFFFF) return -1;
    auto bytes = uint16_t(size);
    uint8_t* cells = new (std::nothrow) uint8_t[bytes ? bytes : 1];
    if (cells == nullptr) return -1;
    windows.buffers[h].reset(cells);
    windows.window_table[h] = TextWindow{cells, width, height, -1, -1};
    windows.last_window = h;
    return h;
}

void window_clear(int16_t win, uint8_t attr) {
    if (!valid(win)) return;
    TextWindow& w = windows.window_table[win];
    for (int i = 0; i < w.width * w.height; ++i) {
        w.cells[i * 2] = 32;
        w.cells[i * 2 + 1] = attr;
    }
}

void window_put_cell(int16_t win, int16_t row, int16_t col, uint8_t ch, uint8_t attr) {
    if (!valid(win)) return;
    TextWindow& w = windows.window_table[win];
    uint8_t* p = w.cells + (row * w.width + col) * 2;
    p[0] = ch;
    p[1] = attr;
}

// No end-of-row test: a long text goes on at the start of the next window row.
void window_put_text(int16_t win, int16_t row, int16_t col, const char* text, uint8_t attr) {
    if (!valid(win)) return;
    TextWindow& w = windows.window_table[win];
    uint8_t* p = w.cells + (row * w.width + col) * 2;
    for (; *text; ++text, p += 2) {
        p[0] = uint8_t(*text);
        p[1] = attr;
    }
}

// Columns 0 and width - 1 hold the frame and keep their attributes.
void window_set_row_attr(int16_t win, int16_t row, uint8_t attr) {
    if (!valid(win)) return;
    TextWindow& w = windows.window_table[win];
    for (int16_t c = 1; c <= w.width - 2; ++c) w.cells[(row * w.width + c) * 2 + 1] = attr;
}

void window_draw_frame(int16_t win, int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr) {
    if (!valid(win)) return;
    window_put_cell(win, top, left, GLYPH_TOP_LEFT, attr);
    for (int16_t c = int16_t(left + 1); c <= right - 1; ++c) window_put_cell(win, top, c, GLYPH_HORIZONTAL, attr);
    window_put_cell(win, top, right, GLYPH_TOP_RIGHT, attr);
    for (int16_t r = int16_t(top + 1); r <= bottom - 1; ++r) {
        window_put_cell(win, r, left, GLYPH_VERTICAL, attr);
        window_put_cell(win, r, right, GLYPH_VERTICAL, attr);
    }
    window_put_cell(win, bottom, left, GLYPH_BOTTOM_LEFT, attr);
    for (int16_t c = int16_t(left + 1); c <= right - 1; ++c) window_put_cell(win, bottom, c, GLYPH_HORIZONTAL, attr);
    window_put_cell(win, bottom, right, GLYPH_BOTTOM_RIGHT, attr);
}

// Saves the screen under the window on every show, then draws the content plane.
void window_show(int16_t win, int16_t row, int16_t col) {
    if (!valid(win)) return;
    TextWindow& w = windows.window_table[win];
    if (row < 0 || col < 0) {
        row = w.screen_row;
        col = w.screen_col;
    }
    uint8_t* saved = w.cells + w.width * w.height * 2;
    for (int16_t r = 0; r < w.height; ++r) {
        for (int16_t c = 0; c < w.width; ++c) {
            const uint8_t* src = screen_cell(int16_t(row + r), int16_t(col + c));
            uint8_t* dst = saved + (r * w.width + c) * 2;
            dst[0] = src[0];
            dst[1] = src[1];
        }
    }
    w.screen_row = row;
    w.screen_col = col;
    w.shown = true;
    plane_to_screen(w, w.cells);
}

void window_refresh(int16_t win) {
    if (!valid(win)) return;
    const TextWindow& w = windows.window_table[win];
    plane_to_screen(w, w.cells);
}

void window_hide(int16_t win) {
    if (!valid(win)) return;
    TextWindow& w = windows.window_table[win];
    w.shown = false;
    plane_to_screen(w, w.cells + w.width * w.height * 2);
}

bool window_over_rows(int16_t first, int16_t last) {
    for (int16_t i = 0; i <= windows.last_window; ++i) {
        const TextWindow& w = windows.window_table[i];
        if (w.shown && w.screen_row <= last && w.screen_row + w.height - 1 >= first) return true;
    }
    return false;
}

void window_set_cursor(int16_t win, int16_t row, int16_t col) {
    if (!valid(win)) return;
    const TextWindow& w = windows.window_table[win];
    cursor_set(int16_t(w.screen_row + row), int16_t(w.screen_col + col));
}
