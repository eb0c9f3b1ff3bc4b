// Code page 437: the Unicode character of every byte the text screen can show.
#pragma once

namespace pc {

extern const char32_t kCp437[256];

// The code page byte typed as a Unicode character: ASCII 32-126 and the upper half 128-255;
// -1 when the character is not on the code page.
int cp437_from_unicode(char32_t cp);

}  // namespace pc
