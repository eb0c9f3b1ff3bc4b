// The window's font: 8 x 16 glyphs of code page 437, one byte per pixel row, bit 7 the leftmost
// pixel. Made at build time (tools/make_vga_font) from console-setup's FullGreek-VGA16 font (the VGA font with
// the whole box set),
// completed from GNU Unifont where it lacks a character of the page.
#pragma once
#include <cstdint>

namespace pc {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

extern const uint8_t kVgaFont[256][16];
// Where each glyph came from: 'V' the VGA font, 'U' Unifont.
extern const char kVgaFontSource[257];

}  // namespace pc
