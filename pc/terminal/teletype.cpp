/*
 * Tracks the cursor in a local row and column while it pokes each character into video memory, and
 * gives the position to the video device once, after the last byte.
 */
#include "pc/terminal/teletype.h"

namespace pc {

void teletype_write(Video& video, ConventionalMemory& mem, const char* s, size_t n) {
    int rows = video.rows();
    int cols = video.columns();
    int row = video.cursor_row();
    int col = video.cursor_col();
    auto new_line = [&] {
        col = 0;
        if (++row >= rows) {
            row = rows - 1;
            video.scroll(true, 1, 7, 0, 0, rows - 1, cols - 1);
        }
    };
    for (size_t i = 0; i < n; ++i) {
        auto c = uint8_t(s[i]);
        switch (c) {
        case '\r': col = 0; break;
        case '\n': new_line(); break;  // text mode: LF stands for CR LF
        case '\b': if (col > 0) --col; break;
        case '\a': break;
        case '\t':
            do {
                // Two bytes a cell: row 1, column 2 of 80 columns is offset 164.
                mem.poke(kVideoLinear + uint32_t(row * cols + col) * 2, ' ');
                // This break ends the tab at the new line's start; otherwise column 5 gets three
                // spaces, up to column 8.
                if (++col >= cols) { new_line(); break; }
            } while (col % 8 != 0);
            break;
        default:
            mem.poke(kVideoLinear + uint32_t(row * cols + col) * 2, c);
            if (++col >= cols) new_line();
            break;
        }
    }
    video.set_cursor(row, col);
}

}  // namespace pc
