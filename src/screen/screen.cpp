/*
 * Writes characters and attributes straight into video memory, and leaves clearing, scrolling and
 * the cursor to BIOS int 10h. Cell addresses depend on the shared column count, which is read from
 * the BIOS data area. One cursor position and shape can be saved at a time. Rows and columns are
 * not checked here, so callers have to keep them on the screen.
 */
#include "src/screen/screen.h"

#include "pc/pc.h"

ScreenGeometry screen;
CursorSlot cursor_slot;
ScreenTitle screen_title;

namespace {
// Cell (row, col) of the colour text screen at B800:0000.
uint8_t* cell(int16_t row, int16_t col) {
    // A cell is two bytes, character then attribute: row 2, column 5 on 80 columns is at offset
    // (160 + 5) * 2 = 330.
    return pc::linear_ptr(0xB8000 + uint32_t(row * screen.screen_columns + col) * 2);
}
}  // namespace

// Each byte is a signed 8-bit value widened to 16 bits.
void screen_read_geometry() {
    // The BIOS keeps the number of the last row, so 24 means 25 rows.
    screen.screen_rows = int16_t(int8_t(*pc::linear_ptr(0x484)) + 1);
    screen.screen_columns = int16_t(int8_t(*pc::linear_ptr(0x44A)));
}

void screen_clear(uint8_t attr) {
    pc::Regs r{};
    r.ah = 0x07;
    // A count of 0 makes the BIOS blank the whole window instead of scrolling it.
    r.al = 0;
    r.bh = attr;
    r.ch = 0;
    r.cl = 0;
    r.dh = uint8_t(screen.screen_rows - 1);
    r.dl = uint8_t(screen.screen_columns - 1);
    pc::int86(0x10, r);
    cursor_set(0, 0);
}

void screen_scroll(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines, uint8_t attr) {
    pc::Regs r{};
    // Positive counts scroll up, negative ones down, and 0 blanks the rectangle.
    r.ah = lines >= 0 ? 0x06 : 0x07;
    r.al = uint8_t(lines >= 0 ? lines : -lines);
    r.bh = attr;
    r.ch = uint8_t(top);
    r.cl = uint8_t(left);
    r.dh = uint8_t(bottom);
    r.dl = uint8_t(right);
    pc::int86(0x10, r);
}

uint8_t screen_get_char(int16_t row, int16_t col) { return cell(row, col)[0]; }

void screen_put_char(int16_t row, int16_t col, uint8_t ch, uint8_t attr) {
    uint8_t* p = cell(row, col);
    p[0] = ch;
    p[1] = attr;
}

// Video memory is linear: text past the end of a row goes on at the start of the next.
void screen_put_text(int16_t row, int16_t col, const char* text, uint8_t attr) {
    uint8_t* p = cell(row, col);
    for (; *text; ++text, p += 2) {
        p[0] = uint8_t(*text);
        p[1] = attr;
    }
}

void screen_read_line(int16_t row, uint8_t* dst) {
    const uint8_t* p = cell(row, 0);
    // Attributes are skipped. The destination needs 81 bytes, 80 characters and the 0.
    for (int i = 0; i < 80; ++i) dst[i] = p[i * 2];
    dst[80] = 0;
}

void screen_write_line(int16_t row, const uint8_t* src) {
    uint8_t* p = cell(row, 0);
    // Only the characters change; each cell keeps its attribute.
    for (int i = 0; i < 80; ++i) p[i * 2] = src[i];
}

void cursor_set(int16_t row, int16_t col) {
    pc::Regs r{};
    r.ah = 0x02;
    r.bh = 0;
    r.dh = uint8_t(row);
    r.dl = uint8_t(col);
    pc::int86(0x10, r);
}

void cursor_set_shape(uint8_t start, uint8_t end) {
    pc::Regs r{};
    r.ah = 0x01;
    r.ch = start;
    r.cl = end;
    pc::int86(0x10, r);
}

// Bit 5 of the start line switches the cursor off.
void cursor_hide() { cursor_set_shape(0x20, 0); }
void cursor_show() { cursor_set_shape(6, 7); }

void cursor_save() {
    pc::Regs r{};
    r.ah = 0x03;
    r.bh = 0;
    pc::int86(0x10, r);
    cursor_slot = {int16_t(r.dh), int16_t(r.dl), r.ch, r.cl};
}

// Shape first, then position.
void cursor_restore() {
    cursor_set_shape(cursor_slot.start, cursor_slot.end);
    cursor_set(cursor_slot.row, cursor_slot.col);
}

void screen_set_title(const char* title) {
    constexpr uint16_t kTitleBytes = 80;
    // The buffer is allocated once and reused by later titles; the interrupt needs it at a segment
    // and offset.
    if (screen_title.buffer == 0) screen_title.buffer = pc::data_alloc(kTitleBytes);
    uint8_t* to = pc::far_ptr(screen_title.buffer);
    uint16_t n = 0;
    // Copies at most 79 characters, which leaves room for the 0.
    for (; n + 1 < kTitleBytes && title[n]; ++n) to[n] = uint8_t(title[n]);
    to[n] = 0;
    pc::Regs r{};
    r.ax = 0x168E;
    r.dx = 0x0000;
    r.es = pc::far_seg(screen_title.buffer);
    r.di = pc::far_off(screen_title.buffer);
    pc::int86(0x2F, r);
}
