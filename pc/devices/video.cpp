/*
 * Keeps the whole text screen in the PC's memory: the cells from B8000h, the geometry and cursor
 * in the BIOS data area, with no copy here. set_geometry comes first, because scroll clips to the
 * rows and columns it stores and takes cell addresses from that column count.
 */
#include "pc/devices/video.h"

#include <algorithm>

namespace pc {

void Video::set_geometry(int rows) {
    mem_.poke(0x449, 3);  // video mode 3: 80 x 25 colour text
    mem_.poke(kBdaModeControl, 0x29);  // as mode 3 leaves it: text, 80 columns, video on, blink
    mem_.poke16(kBdaColumns, kColumns);
    // Stored less one, which rows() adds back: 25 rows are kept as 24.
    mem_.poke(kBdaRowsMinus1, uint8_t(rows - 1));
    mem_.poke16(kBdaPageSize, uint16_t(rows * kColumns * 2));
    set_cursor(0, 0);
    set_cursor_shape(6, 7);
    for (int i = 0; i < rows * kColumns; ++i) {
        mem_.poke(kVideoLinear + i * 2, ' ');
        mem_.poke(kVideoLinear + i * 2 + 1, 7);
    }
}

void Video::set_cursor(int row, int col) {
    mem_.poke(kBdaCursorPos, uint8_t(col));
    mem_.poke(kBdaCursorPos + 1, uint8_t(row));
}

void Video::set_cursor_shape(uint8_t start, uint8_t end) {
    mem_.poke(kBdaCursorShape, end);
    mem_.poke(kBdaCursorShape + 1, start);
}

void Video::scroll(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right) {
    bottom = std::min(bottom, rows() - 1);
    right = std::min(right, columns() - 1);
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // With the full height no row is copied and all are blanked.
    if (lines <= 0 || lines >= height) lines = height;
    auto copy_row = [&](int to, int from) {
        for (int c = left; c <= right; ++c) {
            mem_.poke16(cell(to, c), mem_.peek16(cell(from, c)));
        }
    };
    auto blank_row = [&](int r) {
        for (int c = left; c <= right; ++c) {
            mem_.poke(cell(r, c), ' ');
            mem_.poke(cell(r, c) + 1, attr);
        }
    };
    if (up) {
        for (int r = top; r + lines <= bottom; ++r) copy_row(r, r + lines);
        for (int r = bottom - lines + 1; r <= bottom; ++r) blank_row(r);
    } else {
        for (int r = bottom; r - lines >= top; --r) copy_row(r, r - lines);
        for (int r = top; r < top + lines; ++r) blank_row(r);
    }
}

}  // namespace pc
