/*
 * Routes the program's port accesses, software interrupts and driver calls to the emulated
 * devices, and turns their answers back into registers. Calls enter through outp, inp, int86 and
 * far_call, which first charge a bus cycle; int86 then picks the BIOS or DOS handler by vector.
 * Clock, waiting, sound and exit are left to virtual functions of the derived machine. A request
 * to end may come from another thread, but it is only recorded there and served at the program's
 * next key call or idle.
 */
#include "pc/machine.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pc {

Machine* Machine::current = nullptr;

void install(Machine* m) { Machine::current = m; }

std::optional<XmsMode> xms_mode_from_env(const char* value) {
    if (value == nullptr || std::strcmp(value, "on") == 0) return XmsMode::on;
    if (std::strcmp(value, "off") == 0) return XmsMode::off;
    if (std::strcmp(value, "refuse") == 0) return XmsMode::refuse;
    return std::nullopt;
}

namespace {
constexpr uint32_t kDosBreakVector = make_far(0xF000, 0x0E00);  // DOS's own Ctrl+C handler
constexpr uint32_t kBdaTicks = 0x46C;
constexpr uint32_t kTicksPerDay = 0x1800B0;
}  // namespace

// Video and the XMS driver are handed memory_, so memory_ has to stay declared before them in the
// class: members are built in the order of declaration.
Machine::Machine(const MachineConfig& config)
    : config_(config),
      memory_(config.conventional_free),
      pit_(config.pit_mode),
      video_(memory_),
      xms_(config.xms, memory_, config.xms_version),
      sound_card_(config.sound_card),
      dos_break_vector_(kDosBreakVector),
      break_vector_(kDosBreakVector) {
    video_.set_geometry(config.screen_rows);
}

Machine::~Machine() {
    // Destroying a machine that is not the installed one leaves the installed one in place.
    if (current == this) current = nullptr;
}

void Machine::request_end(int sig) {
    int none = 0;
    // Only the first signal is kept: with 1 stored, a later 15 fails the exchange and changes
    // nothing. It is stored before the wake, so that the woken waiter finds it in serve_end().
    end_signal_.compare_exchange_strong(none, sig);
    keyboard_.wake();
}

// The hook runs once; its own waits and idles (a save shows on the screen) do not start it again.
void Machine::serve_end() {
    int sig = end_signal_.load();
    if (sig == 0 || end_served_) return;
    end_served_ = true;
    if (end_hook_) end_hook_();
    // Does not return, so a wait that led here is not taken up again.
    end_by_host(sig);
}

uint32_t Machine::bios_ticks_at(uint64_t t_ns) {
    // The count runs from local midnight and is 0 again at the next one.
    uint64_t day_clocks = pit_.total_clocks(t_ns) % (86400ull * kPitInputHz);
    // A tick is 65536 input clocks, a full round of the 16-bit counter. A day is not a whole
    // number of ticks, so the count is held at 0x1800B0 - 1 = 1573039 until the day's clocks start
    // again.
    return uint32_t(std::min<uint64_t>(day_clocks / 65536, kTicksPerDay - 1));
}

uint32_t Machine::data_alloc(uint16_t bytes) {
    uint16_t offset = data_used_;
    // Rounds up to an even size: 5 bytes take 6, so the next block starts 6 further on. The sum is
    // 32 bits wide so that passing 64 KB shows instead of wrapping to 0.
    uint32_t end = uint32_t(data_used_) + ((bytes + 1u) & ~1u);  // word aligned
    // The segment is 64 KB; storage past it would overlap what was handed out before.
    if (end > 0xFFFF) throw std::length_error("the data segment is full");
    data_used_ = uint16_t(end);
    // Cleared on each allocation, because after data_reset() the same bytes are handed out again
    // with old contents.
    std::memset(memory_.at(kDataSegment * 16u + offset), 0, bytes);
    return make_far(kDataSegment, offset);
}

void Machine::outp(uint16_t port, uint8_t value) {
    bus_cycle();
    // Read once, so that the timer, the sound back end and the sound board all see one write at
    // the same time.
    uint64_t t = now_ns();
    switch (port) {
    case 0x43:
        pit_.write_control(value, t);
        // The top two bits of a control word name the counter. 0xB6 gives 2, the speaker's
        // counter, and is passed on as sound; 0x36 gives 0 and is not.
        if ((value >> 6) == 2) sound_port_written(port, value, t);
        break;
    case 0x42:
        pit_.write_counter2(value);
        sound_port_written(port, value, t);
        break;
    case 0x61:
        port61_ = value;
        sound_port_written(port, value, t);
        break;
    default:
        sound_card_.write(port, value, t, [&](uint16_t bus_port, uint8_t v) { sound_port_written(bus_port, v, t); });
        break;
    }
    port_written(port, value);
}

uint8_t Machine::inp(uint16_t port) {
    bus_cycle();
    switch (port) {
    case 0x40: return pit_.read_counter0([this] { return now_ns(); });
    case 0x42: return pit_.read_counter2();
    case 0x61: return port61_;
    default: {
        // Stays FFh, the value of an unused port, unless the sound board puts its own there.
        uint8_t value = 0xFF;
        sound_card_.read(port, now_ns(), value);
        return value;
    }
    }
}

void Machine::int86(uint8_t vector, Regs& r) {
    bus_cycle();
    switch (vector) {
    case 0x10: return video_bios(r);
    case 0x16:
        // Served for the status functions too, so a program that only polls for keys can still be
        // ended.
        serve_end();
        return int16_keyboard(r);
    case 0x17: return int17_printer(r);
    case 0x1A:
        if (r.ah == 0x00) {
            uint32_t ticks = bios_ticks_at(now_ns());
            // The count is also stored in the BIOS data area, low word first, for code that reads
            // it from memory. It is refreshed only by this call.
            memory_.poke16(kBdaTicks, uint16_t(ticks));
            memory_.poke16(kBdaTicks + 2, uint16_t(ticks >> 16));
            r.cx = uint16_t(ticks >> 16);
            r.dx = uint16_t(ticks);
            r.al = 0;
        }
        return;
    case 0x21: return int21_dos(r);
    case 0x2F: return int2f_multiplex(r);
    default: return;
    }
}

void Machine::far_call(uint32_t entry, Regs& r) {
    bus_cycle();
    // Only the address given out by int 2Fh AX=4310h is answered; for another one the registers
    // stay as they were.
    if (entry == kXmsEntry && xms_.installed()) xms_.call(r);
}

void Machine::int10_video(Regs& r) {
    switch (r.ah) {
    case 0x01: video_.set_cursor_shape(r.ch, r.cl); break;
    case 0x02: if (r.bh == 0) video_.set_cursor(r.dh, r.dl); break;
    case 0x03:
        r.dh = uint8_t(video_.cursor_row());
        r.dl = uint8_t(video_.cursor_col());
        r.ch = video_.cursor_start();
        r.cl = video_.cursor_end();
        break;
    case 0x06:
    case 0x07:
        video_.scroll(r.ah == 0x06, r.al, r.bh, r.ch, r.cl, r.dh, r.dl);
        break;
    case 0x0F:
        r.al = 3;
        r.ah = uint8_t(video_.columns());
        r.bh = 0;
        break;
    default: break;
    }
}

void Machine::int16_keyboard(Regs& r) {
    uint16_t word = 0;
    switch (r.ah) {
    case 0x00:
    case 0x10:
        // A wait can end without a key, when request_end() wakes it, so the end request is served
        // and the buffer tried again.
        while (!keyboard_.pop(word)) {
            wait_for_key();
            serve_end();
        }
        r.ax = word;
        break;
    case 0x01:
    case 0x11:
        r.zero = !keyboard_.peek(word);
        if (!r.zero) r.ax = word;
        break;
    case 0x02:
    case 0x12:
        r.al = keyboard_.shift_state();
        r.ah = 0;
        break;
    default: break;
    }
}

void Machine::int17_printer(Regs& r) {
    if (r.dx != 0) { r.ah = 0x30; return; }  // no second printer: time-out, I/O error... absent
    switch (r.ah) {
    case 0x00:
        r.ah = printer_byte(r.al);
        break;
    case 0x01:
    case 0x02:
        r.ah = printer_status();
        break;
    default: break;
    }
}

void Machine::int21_dos(Regs& r) {
    uint16_t largest = 0;
    r.carry = false;
    switch (r.ah) {
    case 0x07:
    case 0x08: {
        // An extended key takes two calls: the word 4B00h gives 0 first, then 4Bh from here. The
        // second half is handed over before any end request or new key; -1 means none is due, as 0
        // to 255 can all be scan codes.
        if (pending_scan_ >= 0) {
            r.al = uint8_t(pending_scan_);
            pending_scan_ = -1;
            break;
        }
        serve_end();
        uint16_t word = 0;
        while (!keyboard_.pop(word)) {
            wait_for_key();
            serve_end();
        }
        uint8_t ch = uint8_t(word);
        if (ch == 0 || ch == 0xE0) {
            pending_scan_ = word >> 8;
            ch = 0;
        }
        r.al = ch;
        break;
    }
    case 0x25:
        if (r.al == 0x23) {
            break_vector_ = make_far(r.ds, r.dx);
            // Ctrl+C counts as ignored while the vector differs from the one DOS had; setting the
            // old vector again restores the break.
            break_ignored_ = break_vector_ != dos_break_vector_;
            break_mode_changed(break_ignored_);
        }
        break;
    case 0x35:
        if (r.al == 0x23) {
            r.es = far_seg(break_vector_);
            r.bx = far_off(break_vector_);
        }
        break;
    case 0x48: {
        uint16_t seg = memory_.alloc(r.bx, largest);
        if (seg == 0) {
            // On failure BX tells the largest block available, so the caller can ask again with
            // that size.
            r.carry = true;
            r.ax = 8;  // insufficient memory
            r.bx = largest;
        } else {
            r.ax = seg;
        }
        break;
    }
    case 0x49:
        if (!memory_.free(r.es)) { r.carry = true; r.ax = 9; }
        break;
    case 0x4A:
        if (!memory_.resize(r.es, r.bx, largest)) { r.carry = true; r.ax = 8; r.bx = largest; }
        break;
    default:
        r.carry = true;
        r.ax = 1;  // invalid function
        break;
    }
}

void Machine::int2f_multiplex(Regs& r) {
    if (r.ax == 0x168E && r.dx == 0x0000) {
        // Set the application title, as a multitasking host offers it: an ASCIZ string at
        // ES:DI, at most 79 characters; AX = 1 when taken.
        std::string title;
        uint32_t at = far_linear(make_far(r.es, r.di));
        for (uint32_t i = 0; i < 79 && *memory_.at(at + i) != 0; ++i) title += char(*memory_.at(at + i));
        title_changed(title);
        r.ax = 1;
    } else if (r.ax == 0x4300) {
        r.al = xms_.installed() ? 0x80 : 0x00;
    } else if (r.ax == 0x4310 && xms_.installed()) {
        r.es = far_seg(kXmsEntry);
        r.bx = far_off(kXmsEntry);
    }
}

}  // namespace pc
