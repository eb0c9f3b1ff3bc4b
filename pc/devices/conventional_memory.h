// The first megabyte of the PC: BIOS data area, the program's data segment, the DOS memory
// arena that memory blocks are allocated from, and video memory at B800h.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

namespace pc {

constexpr uint16_t kDataSegment = 0x0500;     // the program's data segment (16 KB)
constexpr uint16_t kDataParagraphs = 0x0400;
constexpr uint16_t kArenaStart = 0x0900;      // first paragraph of the DOS arena
constexpr uint16_t kArenaLimit = 0xA000;      // conventional memory ends at 640 KB
constexpr uint32_t kDefaultConventionalFree = (uint32_t(kArenaLimit - kArenaStart) - 1) * 16;

class ConventionalMemory {
public:
    explicit ConventionalMemory(uint32_t free_bytes);
    uint8_t* at(uint32_t linear) { return &bytes_[linear & 0xFFFFF]; }
    uint8_t peek(uint32_t linear) const { return bytes_[linear & 0xFFFFF]; }
    void poke(uint32_t linear, uint8_t v) { bytes_[linear & 0xFFFFF] = v; }
    uint16_t peek16(uint32_t linear) const { return uint16_t(peek(linear) | (peek(linear + 1) << 8)); }
    void poke16(uint32_t linear, uint16_t v) { poke(linear, uint8_t(v)); poke(linear + 1, uint8_t(v >> 8)); }
    uint32_t peek32(uint32_t linear) const { return peek16(linear) | (uint32_t(peek16(linear + 2)) << 16); }

    // DOS memory blocks, in paragraphs. Each block is preceded by a one-paragraph header.
    // alloc returns the block's segment, or 0 and the largest free size in largest.
    uint16_t alloc(uint16_t paragraphs, uint16_t& largest);
    bool free(uint16_t segment);
    bool resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
    uint32_t largest_free_paragraphs() const;
    const std::map<uint16_t, uint16_t>& blocks() const { return blocks_; }  // segment -> paragraphs

private:
    std::vector<uint8_t> bytes_;
    uint16_t arena_end_;                   // first paragraph past the arena
    std::map<uint16_t, uint16_t> blocks_;  // segment -> size in paragraphs
};

}  // namespace pc
