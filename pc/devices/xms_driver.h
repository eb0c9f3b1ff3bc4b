// An XMS 3.00 driver: version, allocate, free and move of extended memory blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "pc/devices/conventional_memory.h"
#include "pc/regs.h"

namespace pc {

enum class XmsMode { on, off, refuse };  // driver with 15 MB free; no driver; driver with 512 KB free

constexpr uint32_t kXmsEntry = make_far(0xF000, 0x0C00);

class XmsDriver {
public:
    XmsDriver(XmsMode mode, ConventionalMemory& mem, uint16_t version = 0x0300);
    bool installed() const { return mode_ != XmsMode::off; }
    void call(Regs& r);  // function in AH; AX = 1 on success, else AX = 0 and the error in BL
    uint32_t free_kb() const { return free_kb_; }
    size_t handles() const { return blocks_.size(); }

private:
    void move(Regs& r);
    uint8_t* locate(uint16_t handle, uint32_t offset, uint32_t length, bool& ok);

    XmsMode mode_;
    uint16_t version_;
    ConventionalMemory& mem_;
    uint32_t free_kb_;
    uint16_t next_handle_ = 1;
    std::map<uint16_t, std::vector<uint8_t>> blocks_;
};

}  // namespace pc
