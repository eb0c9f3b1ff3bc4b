// The text screen: direct cell writes into video memory, BIOS scrolling and blanking, the
// hardware cursor.
#pragma once
#include <cstdint>

// Cell attributes: grey on black, black on grey, white on black.
constexpr uint8_t ATTR_NORMAL = 0x07;
constexpr uint8_t ATTR_REVERSE = 0x70;
constexpr uint8_t ATTR_BRIGHT = 0x0F;

// Code page 437 line characters: the bar between copy and sent text (and the sides of a window
// frame), the rule of a separator line (and the top and bottom of a frame), the dot in the
// separator's gap columns, and the four corners of a frame.
constexpr uint8_t GLYPH_VERTICAL = 179;
constexpr uint8_t GLYPH_HORIZONTAL = 196;
constexpr uint8_t GLYPH_RULE_DOT = 249;
constexpr uint8_t GLYPH_TOP_LEFT = 218;
constexpr uint8_t GLYPH_TOP_RIGHT = 191;
constexpr uint8_t GLYPH_BOTTOM_LEFT = 192;
constexpr uint8_t GLYPH_BOTTOM_RIGHT = 217;

struct ScreenGeometry {
    int16_t screen_rows = 25;
    int16_t screen_columns = 80;
};
extern ScreenGeometry screen;

// The single cursor save slot of cursor_save / cursor_restore (not a stack).
struct CursorSlot {
    int16_t row = 0;
    int16_t col = 0;
    uint8_t start = 0;
    uint8_t end = 0;
};
extern CursorSlot cursor_slot;

// Where the title handed to the multiplex interrupt is kept (0 until the first title).
struct ScreenTitle {
    uint32_t buffer = 0;
};
extern ScreenTitle screen_title;

void screen_read_geometry();
void screen_clear(uint8_t attr);
void screen_scroll(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines, uint8_t attr);
uint8_t screen_get_char(int16_t row, int16_t col);
void screen_put_char(int16_t row, int16_t col, uint8_t ch, uint8_t attr);
void screen_put_text(int16_t row, int16_t col, const char* text, uint8_t attr);
void screen_read_line(int16_t row, uint8_t* dst);        // 80 characters and a NUL
void screen_write_line(int16_t row, const uint8_t* src);  // 80 characters, attributes kept

// The application title (int 2Fh AX=168Eh): the front end shows it as the title of its
// terminal or window. At most 79 characters are kept.
void screen_set_title(const char* title);

void cursor_set(int16_t row, int16_t col);
void cursor_set_shape(uint8_t start, uint8_t end);
void cursor_hide();
void cursor_show();
void cursor_save();
void cursor_restore();
