/*
 * Answers XMS calls from the registers, keeping each extended memory block in a host vector under
 * its handle. Allocating and freeing shift kilobytes between free_kb_ and blocks_, so the two
 * always add up to the starting amount. A move reaches either kind of memory through locate, which
 * turns a handle and offset into a host pointer.
 */
#include "pc/devices/xms_driver.h"

#include <cstring>

namespace pc {

namespace {
constexpr uint8_t kNotImplemented = 0x80;
constexpr uint8_t kAllAllocated = 0xA0;
constexpr uint8_t kInvalidHandle = 0xA2;
constexpr uint8_t kInvalidSourceHandle = 0xA3;
constexpr uint8_t kInvalidSourceOffset = 0xA4;
constexpr uint8_t kInvalidDestHandle = 0xA5;
constexpr uint8_t kInvalidDestOffset = 0xA6;
constexpr uint8_t kInvalidLength = 0xA7;
}  // namespace

XmsDriver::XmsDriver(XmsMode mode, ConventionalMemory& mem, uint16_t version)
    : mode_(mode), version_(version), mem_(mem), free_kb_(mode == XmsMode::refuse ? 512 : 15360) {}

void XmsDriver::call(Regs& r) {
    auto fail = [&](uint8_t code) { r.ax = 0; r.bl = code; };
    switch (r.ah) {
    case 0x00:  // version, driver revision 3.01, HMA present
        r.ax = version_;
        r.bx = 0x0301;
        r.dx = 1;
        return;
    // AX is the largest free block and DX the total; they are equal because separate vectors leave
    // no fragments.
    case 0x08:  // query free extended memory
        r.ax = uint16_t(free_kb_);
        r.dx = uint16_t(free_kb_);
        r.bl = 0;
        return;
    case 0x09: {  // allocate DX kilobytes
        // A request for 0 KB passes and gets a handle with an empty block.
        if (r.dx > free_kb_) return fail(kAllAllocated);
        free_kb_ -= r.dx;
        uint16_t h = next_handle_++;
        blocks_[h].assign(size_t(r.dx) * 1024, 0);
        r.ax = 1;
        r.dx = h;
        return;
    }
    case 0x0A: {  // free handle DX
        auto it = blocks_.find(r.dx);
        if (it == blocks_.end()) return fail(kInvalidHandle);
        // Exact, as blocks are sized in whole kilobytes.
        free_kb_ += uint32_t(it->second.size() / 1024);
        blocks_.erase(it);
        r.ax = 1;
        return;
    }
    case 0x0B:
        return move(r);
    default:
        return fail(kNotImplemented);
    }
}

// Handle 0 means conventional memory with the offset given as segment:offset.
uint8_t* XmsDriver::locate(uint16_t handle, uint32_t offset, uint32_t length, bool& ok) {
    if (handle == 0) {
        uint32_t lin = far_linear(offset);
        ok = lin + length <= 0x100000;
        return ok ? mem_.at(lin) : nullptr;
    }
    auto it = blocks_.find(handle);
    // Summed in 64 bits, since offset FFFFFFFFh plus length 2 would wrap to 1 in 32 bits and pass.
    ok = it != blocks_.end() && uint64_t(offset) + length <= it->second.size();
    return ok ? it->second.data() + offset : nullptr;
}

// The move record at DS:SI: length, source handle, source offset, destination handle and offset.
void XmsDriver::move(Regs& r) {
    // The record takes 16 bytes: fields of 4, 2, 4, 2 and 4.
    uint32_t rec = far_linear(make_far(r.ds, r.si));
    uint32_t length = mem_.peek32(rec);
    uint16_t src_handle = mem_.peek16(rec + 4);
    uint32_t src_offset = mem_.peek32(rec + 6);
    uint16_t dst_handle = mem_.peek16(rec + 10);
    uint32_t dst_offset = mem_.peek32(rec + 12);
    // Failure is set beforehand, so the early returns below need only put their code in BL.
    r.ax = 0;
    if (length & 1) { r.bl = kInvalidLength; return; }
    // Both handles are checked before locate, whose failure then can only mean a bad offset or
    // length.
    if (src_handle != 0 && !blocks_.count(src_handle)) { r.bl = kInvalidSourceHandle; return; }
    if (dst_handle != 0 && !blocks_.count(dst_handle)) { r.bl = kInvalidDestHandle; return; }
    bool ok = false;
    uint8_t* src = locate(src_handle, src_offset, length, ok);
    if (!ok) { r.bl = kInvalidSourceOffset; return; }
    uint8_t* dst = locate(dst_handle, dst_offset, length, ok);
    if (!ok) { r.bl = kInvalidDestOffset; return; }
    // memmove, because source and destination may overlap within one block.
    std::memmove(dst, src, length);
    r.ax = 1;
    r.bl = 0;
}

}  // namespace pc
