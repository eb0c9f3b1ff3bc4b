// Code page 437: the Unicode character of every byte the text screen can show.
#pragma once
#include <string>

namespace pc {

extern const char32_t kCp437[256];

// The byte's character in UTF-8.
std::string cp437_utf8(unsigned char byte);

// The code page byte typed as a Unicode character: ASCII 32-126 and the upper half 128-255;
// -1 when the character is not on the code page.
int cp437_from_unicode(char32_t cp);

// For terminals whose character set lacks the glyph: the letter of the terminal's own
// line-drawing character that stands for it (the VT100 letters of terminfo's acsc: 'x' the
// vertical line, 'q' the horizontal one, 'l' 'k' 'm' 'j' the corners...), or 0 when there is
// none; and a printable ASCII look-alike for every byte.
char cp437_acs_letter(unsigned char byte);
char cp437_ascii(unsigned char byte);

}  // namespace pc
