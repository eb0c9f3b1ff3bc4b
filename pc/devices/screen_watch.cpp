/*
 * Compares the screen's cells and five cursor and mode bytes with the copy from the last look, and
 * replaces the copy when they differ.
 */
#include "pc/devices/screen_watch.h"

#include <cstring>

#include "pc/devices/video.h"

namespace pc {

namespace {
constexpr uint32_t kBiosBytes[] = {kBdaCursorPos, kBdaCursorPos + 1, kBdaCursorShape, kBdaCursorShape + 1,
                                   kBdaModeControl};
constexpr size_t kBios = sizeof kBiosBytes / sizeof kBiosBytes[0];
}  // namespace

bool ScreenWatch::changed(ConventionalMemory& memory, int rows) {
    size_t cells = size_t(rows) * 2 * kColumns;
    uint8_t bios[kBios];
    for (size_t i = 0; i < kBios; ++i) bios[i] = memory.peek(kBiosBytes[i]);
    const uint8_t* video = memory.at(kVideoLinear);
    // The size is checked first: it differs at the first look and when rows changes, and memcmp
    // would then read past the copy.
    if (seen_.size() == cells + kBios && std::memcmp(seen_.data(), video, cells) == 0 &&
        std::memcmp(seen_.data() + cells, bios, kBios) == 0)
        return false;
    seen_.assign(video, video + cells);
    seen_.insert(seen_.end(), bios, bios + kBios);
    return true;
}

}  // namespace pc
