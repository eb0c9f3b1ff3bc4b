// Colour text-mode video: cells of character and attribute at B800:0000, the BIOS data area's
// screen geometry and cursor, and the int 10h operations on them (cursor, scroll, blank).
#pragma once
#include <cstdint>

#include "pc/devices/conventional_memory.h"

namespace pc {

constexpr uint32_t kVideoLinear = 0xB8000;
constexpr uint32_t kBdaColumns = 0x44A;     // word: columns
constexpr uint32_t kBdaPageSize = 0x44C;    // word: bytes of one page
constexpr uint32_t kBdaCursorPos = 0x450;   // column, row of page 0
constexpr uint32_t kBdaCursorShape = 0x460; // end line, start line
constexpr uint32_t kBdaModeControl = 0x465; // the mode control register as set; bit 5: blink
constexpr uint32_t kBdaRowsMinus1 = 0x484;
constexpr int kColumns = 80;

class Video {
public:
    explicit Video(ConventionalMemory& mem) : mem_(mem) {}
    void set_geometry(int rows);  // 80 columns, rows rows; cursor at 0,0 shaped 6..7; blink on
    int rows() const { return mem_.peek(kBdaRowsMinus1) + 1; }
    int columns() const { return mem_.peek16(kBdaColumns); }

    uint8_t char_at(int row, int col) const { return mem_.peek(cell(row, col)); }
    uint8_t attr_at(int row, int col) const { return mem_.peek(cell(row, col) + 1); }
    int cursor_row() const { return mem_.peek(kBdaCursorPos + 1); }
    int cursor_col() const { return mem_.peek(kBdaCursorPos); }
    uint8_t cursor_start() const { return mem_.peek(kBdaCursorShape + 1); }
    uint8_t cursor_end() const { return mem_.peek(kBdaCursorShape); }
    bool cursor_visible() const { return (cursor_start() & 0x20) == 0; }
    bool blink_enabled() const { return (mem_.peek(kBdaModeControl) & 0x20) != 0; }

    void set_cursor(int row, int col);
    void set_cursor_shape(uint8_t start, uint8_t end);
    // int 10h 06h (lines > 0 up), 07h (down); lines 0 blanks the rectangle.
    void scroll(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right);

private:
    uint32_t cell(int row, int col) const { return kVideoLinear + uint32_t(row * columns() + col) * 2; }
    ConventionalMemory& mem_;
};

}  // namespace pc
