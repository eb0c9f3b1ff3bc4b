/*
 * Hands out blocks of the DOS arena and keeps them in a map ordered by segment, outside the
 * emulated bytes. Free space is not recorded: alloc, resize and largest_free_paragraphs work it
 * out from the gaps between neighbouring blocks.
 */
#include "pc/devices/conventional_memory.h"

#include <algorithm>

namespace pc {

ConventionalMemory::ConventionalMemory(uint32_t free_bytes) : bytes_(0x100000, 0) {
    // The extra paragraph is the first block's header: 4096 free bytes make an arena of 257
    // paragraphs, of which one block can use 256.
    uint32_t paragraphs = std::min<uint32_t>(free_bytes / 16 + 1, kArenaLimit - kArenaStart);
    arena_end_ = uint16_t(kArenaStart + paragraphs);
}

// First fit: walk the blocks in address order and take the first gap that is big enough.
uint16_t ConventionalMemory::alloc(uint16_t paragraphs, uint16_t& largest) {
    uint32_t header = kArenaStart;  // paragraph of the next free header
    uint32_t best = 0;
    auto try_gap = [&](uint32_t gap_end) -> uint16_t {
        // This also keeps the unsigned subtraction below from wrapping when two blocks touch.
        if (gap_end > header) {
            uint32_t room = gap_end - header - 1;
            if (room >= paragraphs && paragraphs > 0) {
                auto seg = uint16_t(header + 1);
                blocks_[seg] = paragraphs;
                return seg;
            }
            best = std::max(best, room);
        }
        return 0;
    };
    for (auto [seg, size] : blocks_) {
        if (uint16_t s = try_gap(seg - 1u)) return s;
        header = uint32_t(seg) + size;
    }
    if (uint16_t s = try_gap(arena_end_)) return s;
    largest = uint16_t(std::min<uint32_t>(best, 0xFFFF));
    return 0;
}

bool ConventionalMemory::free(uint16_t segment) { return blocks_.erase(segment) == 1; }

bool ConventionalMemory::resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
    auto it = blocks_.find(segment);
    if (it == blocks_.end()) return false;
    auto next = std::next(it);
    // A block grows only in place, up to the next block's header: from 0901h with the next block
    // at 0A01h the limit is 0A00h - 0901h = 255 paragraphs.
    uint32_t limit = (next == blocks_.end() ? arena_end_ : next->first - 1u) - uint32_t(segment);
    if (paragraphs <= limit) {
        it->second = paragraphs;
        return true;
    }
    largest = uint16_t(limit);
    return false;
}

uint32_t ConventionalMemory::largest_free_paragraphs() const {
    uint32_t header = kArenaStart, best = 0;
    for (auto [seg, size] : blocks_) {
        if (seg - 1u > header) best = std::max(best, seg - 1u - header - 1);
        header = uint32_t(seg) + size;
    }
    if (arena_end_ > header) best = std::max(best, arena_end_ - header - 1);
    return best;
}

}  // namespace pc
