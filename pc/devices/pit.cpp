#include "pc/devices/pit.h"

namespace pc {

uint64_t Pit::clocks_at(uint64_t t_ns) {
    return uint64_t((unsigned __int128)t_ns * kPitInputHz / 1000000000u);
}

// Mode 3 with an even reload counts down by two per clock through each half period;
// mode 2 counts down by one per clock through the whole period.
uint16_t Pit::counter0_at(uint64_t t_ns) const {
    uint64_t c = total_clocks(t_ns);
    if (mode0_ == 2) return uint16_t(65536 - c % 65536);
    return uint16_t(65536 - 2 * (c % 32768));
}

void Pit::write_control(uint8_t value, uint64_t t_ns) {
    int counter = value >> 6;
    int access = (value >> 4) & 3;
    if (counter == 0) {
        if (access == 0) {  // counter latch: a later latch before the read is ignored
            if (!latched0_) {
                latch0_ = counter0_at(t_ns);
                latched0_ = true;
                read_high0_ = false;
            }
        }
        return;  // counter 0 is never reprogrammed
    }
    if (counter == 2 && access != 0) {
        access2_ = access;
        mode2_ = (value >> 1) & 7;
        if (mode2_ > 5) mode2_ -= 4;
        write_high2_ = (access == 2);
        read_high2_ = false;
    }
}

uint8_t Pit::read_counter0_value(uint16_t v) {
    uint8_t b = read_high0_ ? uint8_t(v >> 8) : uint8_t(v);
    if (read_high0_) latched0_ = false;
    read_high0_ = !read_high0_;
    return b;
}

void Pit::write_counter2(uint8_t value) {
    if (write_high2_) {
        divisor2_ = uint16_t((divisor2_ & 0x00FF) | (value << 8));
    } else {
        divisor2_ = uint16_t((divisor2_ & 0xFF00) | value);
    }
    if (access2_ == 3) write_high2_ = !write_high2_;
}

uint8_t Pit::read_counter2() {
    uint8_t b = read_high2_ ? uint8_t(divisor2_ >> 8) : uint8_t(divisor2_);
    if (access2_ == 3) read_high2_ = !read_high2_;
    return b;
}

}  // namespace pc
