// The emulated PC: its devices, and the back ends a concrete machine supplies (clock, console,
// files directory, key input, sound, exit). HostMachine runs over Linux; TestMachine is for tests.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/devices/conventional_memory.h"
#include "pc/devices/keyboard_buffer.h"
#include "pc/devices/pit.h"
#include "pc/devices/sound_card.h"
#include "pc/devices/video.h"
#include "pc/devices/xms_driver.h"
#include "pc/regs.h"

namespace pc {

// How the machine is set up: the memory it offers and the timer mode the BIOS left.
struct MachineConfig {
    XmsMode xms = XmsMode::on;
    uint32_t conventional_free = kDefaultConventionalFree;  // bytes free for DOS memory blocks
    int pit_mode = 3;       // mode of counter 0: 3 (square wave) or 2 (rate generator)
    int screen_rows = 25;   // rows of the text screen
    uint16_t xms_version = 0x0300;  // version word of the XMS driver, in BCD
    SoundCardConfig sound_card;     // the sound board on the bus (none unless asked for)
};

// MORZ_XMS: unset or "on", "off", "refuse"; nothing for any other value.
std::optional<XmsMode> xms_mode_from_env(const char* value);

class Machine {
public:
    explicit Machine(const MachineConfig& config);
    virtual ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // --- back ends ---
    virtual uint64_t now_ns() = 0;               // the emulated clock, from power-on
    virtual void idle(uint32_t ns) = 0;          // processor waits about ns
    virtual void bus_cycle() {}                  // cost of one port access or BIOS call
    virtual void console_write(const char* s, size_t n) = 0;
    [[noreturn]] virtual void exit_program(int status) = 0;
    virtual void wait_for_key() = 0;             // blocks until the keyboard buffer is not empty
    virtual void break_mode_changed(bool ignored) { (void)ignored; }
    virtual std::string files_dir() = 0;         // the current directory of DOS
    virtual int64_t calendar_time() = 0;
    virtual uint64_t ns_since_midnight_at_power_on() = 0;
    virtual const char* env_get(const char* name) = 0;
    virtual void sound_port_written(uint16_t port, uint8_t value, uint64_t t_ns) {
        (void)port; (void)value; (void)t_ns;
    }
    virtual void title_changed(const std::string& title) { (void)title; }  // int 2Fh AX=168Eh
    virtual uint8_t printer_status() { return 0x90; }  // not busy, selected
    // Prints a byte; the status after it (function 00h's), which tells a byte not taken.
    virtual uint8_t printer_byte(uint8_t c) {
        (void)c;
        return printer_status();
    }

    // --- the machine as the trainer sees it ---
    void outp(uint16_t port, uint8_t value);
    uint8_t inp(uint16_t port);
    void int86(uint8_t vector, Regs& r);
    void far_call(uint32_t entry, Regs& r);
    uint32_t data_alloc(uint16_t bytes);
    // A new program loaded: its data segment is empty again (a machine that runs the trainer
    // once per input, as the fuzz targets do).
    void data_reset() { data_used_ = 0; }

    ConventionalMemory& memory() { return memory_; }
    KeyboardBuffer& keyboard() { return keyboard_; }
    Pit& pit() { return pit_; }
    Video& video() { return video_; }
    XmsDriver& xms() { return xms_; }
    SoundCard& sound_card() { return sound_card_; }
    bool break_ignored() const { return break_ignored_; }
    uint8_t port61() const { return port61_; }

    // The host ends the program (a signal, from any thread): the program's hook runs at its
    // next wait for a key or idle (serve_end), then end_by_host ends it.
    void request_end(int sig);
    bool end_requested() const { return end_signal_.load() != 0; }
    void set_end_hook(void (*hook)()) { end_hook_ = hook; }
    bool has_end_hook() const { return end_hook_ != nullptr; }
    void serve_end();
    // A program started again on the same machine (tests) begins with no end request.
    void cancel_end() {
        end_signal_.store(0);
        end_served_ = false;
    }

    // BIOS time-of-day count (ticks since local midnight) at the emulated time t.
    uint32_t bios_ticks_at(uint64_t t_ns);

    static Machine* current;  // the installed machine

protected:
    // Ends the program after the host's end request was served, as the signal would.
    [[noreturn]] virtual void end_by_host(int sig) = 0;
    virtual void port_written(uint16_t port, uint8_t value) { (void)port; (void)value; }
    // int 10h; a machine may wrap it (the host terminal watches for whole-screen blanks).
    virtual void video_bios(Regs& r) { int10_video(r); }

private:
    void int10_video(Regs& r);
    void int16_keyboard(Regs& r);
    void int17_printer(Regs& r);
    void int21_dos(Regs& r);
    void int2f_multiplex(Regs& r);

    MachineConfig config_;
    ConventionalMemory memory_;
    KeyboardBuffer keyboard_;
    Pit pit_;
    Video video_;
    XmsDriver xms_;
    SoundCard sound_card_;
    uint8_t port61_ = 0x30;
    bool break_ignored_ = false;
    uint32_t dos_break_vector_;   // the vector DOS had for int 23h
    uint32_t break_vector_;       // the vector int 23h has now
    uint16_t data_used_ = 0;
    int pending_scan_ = -1;       // second byte of an extended key read by int 21h 07h/08h
    std::atomic<int> end_signal_{0};
    void (*end_hook_)() = nullptr;
    bool end_served_ = false;
};

// Installs a machine as the one the services go to (nullptr to remove it).
void install(Machine* m);
inline Machine& machine() { return *Machine::current; }

}  // namespace pc
