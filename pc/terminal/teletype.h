// Console text written while the full-screen display runs goes onto the text screen the way
// the BIOS teletype puts it there: at the cursor, keeping each cell's attribute, with CR, LF,
// backspace and tab, and the screen scrolling up at the bottom.
#pragma once
#include <cstddef>

#include "pc/devices/conventional_memory.h"
#include "pc/devices/video.h"

namespace pc {

void teletype_write(Video& video, ConventionalMemory& mem, const char* s, size_t n);

}  // namespace pc
