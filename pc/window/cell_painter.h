// How a text cell looks on the VGA: its glyph from the 8 x 16 font in the attribute's colours
// (foreground bits 0-3; background bits 4-6, and bit 7 either blink or a bright background),
// the cursor over it in the foreground colour, all scaled by whole numbers.
#pragma once
#include <cstdint>
#include <optional>

namespace pc {

// The 16 colours of the colour text modes, as 0xRRGGBB.
extern const uint32_t kVgaColours[16];

// The VGA blinks the cursor every 16 frames and blinking characters every 32 (70 frames a
// second): on for half of each period.
constexpr int kCursorBlinkHalfMs = 114;
constexpr int kCharBlinkHalfMs = 229;

struct CursorLines {
    int first, last;  // scan lines of the 16-line cell, first <= last
};

// The scan lines the cursor covers for the BIOS cursor shape (start and end lines as int 10h
// function 01h takes them), or none when it is off. Shapes within the 8 lines of a CGA cell
// are scaled to the 16-line cell as the VGA BIOS does it (6-7, the underline, becomes 13-14).
std::optional<CursorLines> cursor_lines(uint8_t start, uint8_t end);

struct CellLook {
    uint8_t ch;
    uint8_t attr;
    bool blink_enabled;  // attribute bit 7 is blink (else a bright background)
    bool blink_shown;    // blinking characters are in their visible half
    std::optional<CursorLines> cursor;  // the cursor in this cell, in its visible half
    bool operator==(const CellLook& o) const {
        return ch == o.ch && attr == o.attr && blink_enabled == o.blink_enabled && blink_shown == o.blink_shown &&
               cursor.has_value() == o.cursor.has_value() &&
               (!cursor || (cursor->first == o.cursor->first && cursor->last == o.cursor->last));
    }
};

// Paints a cell at pixels (the top-left pixel of the cell), pitch pixels a row apart, each
// font pixel a scale x scale square. palette holds the 16 colours as the target's pixel values.
void paint_cell(uint32_t* pixels, int pitch, int scale, const CellLook& look, const uint32_t palette[16]);

}  // namespace pc
