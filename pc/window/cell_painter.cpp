/*
 * Works out cursor shapes and draws single cells, keeping no state between calls: paint_cell
 * writes straight into the caller's pixels, so the caller must leave room for the whole scaled
 * cell.
 */
#include "pc/window/cell_painter.h"

#include "pc/window/vga_font.h"

namespace pc {

const uint32_t kVgaColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

std::optional<CursorLines> cursor_lines(uint8_t start, uint8_t end) {
    if (start & 0x20) return std::nullopt;
    int first = start & 0x1F, last = end & 0x1F;
    if (first <= 7 && last <= 7) {
        auto scaled = [](int line) { return line < 4 ? line : line + 7; };
        first = scaled(first);
        last = scaled(last);
    }
    if (first > last || first >= kGlyphHeight) return std::nullopt;
    // An end past the cell is cut, not refused: 13-31 gives 13-15.
    if (last >= kGlyphHeight) last = kGlyphHeight - 1;
    return CursorLines{first, last};
}

void paint_cell(uint32_t* pixels, int pitch, int scale, const CellLook& look, const uint32_t palette[16]) {
    int fg = look.attr & 0x0F;
    int bg = look.blink_enabled ? (look.attr >> 4) & 0x07 : look.attr >> 4;
    bool glyph_hidden = look.blink_enabled && (look.attr & 0x80) && !look.blink_shown;
    const uint8_t* glyph = kVgaFont[look.ch];
    for (int y = 0; y < kGlyphHeight; ++y) {
        uint8_t bits = glyph_hidden ? 0 : glyph[y];
        // Set after the glyph is blanked, so the cursor still shows over a character in its hidden
        // half.
        if (look.cursor && y >= look.cursor->first && y <= look.cursor->last) bits = 0xFF;
        for (int sy = 0; sy < scale; ++sy) {
            uint32_t* row = pixels + (y * scale + sy) * pitch;
            for (int x = 0; x < kGlyphWidth; ++x) {
                uint32_t colour = palette[(bits & (0x80 >> x)) ? fg : bg];
                for (int sx = 0; sx < scale; ++sx) *row++ = colour;
            }
        }
    }
}

}  // namespace pc
