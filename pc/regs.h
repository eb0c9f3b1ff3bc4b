// CPU registers as the BIOS, DOS and XMS calls take and return them.
#pragma once
#include <cstdint>

namespace pc {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
struct Regs {
    union { uint16_t ax; struct { uint8_t al, ah; }; };
    union { uint16_t bx; struct { uint8_t bl, bh; }; };
    union { uint16_t cx; struct { uint8_t cl, ch; }; };
    union { uint16_t dx; struct { uint8_t dl, dh; }; };
    uint16_t si;
    uint16_t di;
    uint16_t ds;
    uint16_t es;
    bool carry;  // CF: DOS reports errors here
    bool zero;   // ZF: int 16h function 11h reports "no key" here
};
#pragma GCC diagnostic pop

// A far pointer packed as segment in the high word, offset in the low word.
constexpr uint32_t make_far(uint16_t seg, uint16_t off) { return (uint32_t(seg) << 16) | off; }
constexpr uint16_t far_seg(uint32_t far) { return uint16_t(far >> 16); }
constexpr uint16_t far_off(uint32_t far) { return uint16_t(far); }
constexpr uint32_t far_linear(uint32_t far) { return (uint32_t(far_seg(far)) << 4) + far_off(far); }

}  // namespace pc
