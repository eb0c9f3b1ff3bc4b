// The 8253/8254 programmable interval timer: counter 0 free-running with reload 65536 (it drives
// the BIOS time of day), counter 2 with a divisor for the speaker, the control port 43h.
#pragma once
#include <cstdint>

namespace pc {

// The input clock of all three counters: a third of the 3.579545 MHz colour-burst crystal.
constexpr uint64_t kPitInputHz = 1193182;

class Pit {
public:
    explicit Pit(int counter0_mode) : mode0_(counter0_mode) {}

    // Input clocks that have passed by the emulated time t (counted from power-on, plus a phase
    // so that the count lines up with the BIOS time of day).
    void set_phase(uint64_t clocks) { phase_ = clocks; }
    static uint64_t clocks_at(uint64_t t_ns);
    uint64_t total_clocks(uint64_t t_ns) const { return phase_ + clocks_at(t_ns); }

    // Raw 16-bit value counter 0 shows at time t.
    uint16_t counter0_at(uint64_t t_ns) const;

    void write_control(uint8_t value, uint64_t t_ns);
    // The clock is read only when the counter is not latched.
    template <class Clock>
    uint8_t read_counter0(Clock&& now) { return read_counter0_value(latched0_ ? latch0_ : counter0_at(now())); }
    void write_counter2(uint8_t value);
    uint8_t read_counter2();

    int counter0_mode() const { return mode0_; }
    uint16_t counter2_divisor() const { return divisor2_; }
    int counter2_mode() const { return mode2_; }

private:
    uint8_t read_counter0_value(uint16_t v);
    int mode0_;
    uint64_t phase_ = 0;
    bool latched0_ = false;
    uint16_t latch0_ = 0;
    bool read_high0_ = false;   // next read of port 40h gives the high byte
    int access2_ = 3;           // counter 2 access: 1 low, 2 high, 3 low then high
    int mode2_ = 3;
    bool write_high2_ = false;
    uint16_t divisor2_ = 0;
    bool read_high2_ = false;
};

}  // namespace pc
