// Whether the picture changed since the last look: the bytes that decide it (the cells of video
// memory, the cursor's place and shape, the blink bit), kept from one look to the next. Read on
// the program's thread, which alone writes them, so a plain copy serves.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/devices/conventional_memory.h"

namespace pc {

class ScreenWatch {
public:
    // True when the screen of rows rows differs from the last look (always at the first).
    bool changed(ConventionalMemory& memory, int rows);

private:
    std::vector<uint8_t> seen_;  // the cells, then the five bytes of the data area
};

}  // namespace pc
