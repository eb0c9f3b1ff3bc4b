// A machine for tests: a virtual clock that moves by 1 us per port access or BIOS call and by
// the time the program idles, keys scripted by time, a console captured into a string, a log of
// port writes, files in a temporary directory of its own (in memory where /dev/shm is). Under
// the emulated clock runs a virtual host clock, on which a test may script the host's hiccups
// (late wake-ups, stalls).
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "pc/audio/renderer.h"
#include "pc/devices/emulated_clock.h"
#include "pc/machine.h"

namespace pc {

// Thrown by the test machine where the program ends.
struct ProgramExit {
    int status;
};

// Thrown when the virtual clock passes time_limit_ns, or when the program waits for a key
// that the script never types: the program was still running.
struct MachineStopped {
    const char* why;
};

struct PortWrite {
    uint64_t t_ns;
    uint16_t port;
    uint8_t value;
};

class TestMachine : public Machine {
public:
    explicit TestMachine(const MachineConfig& config = MachineConfig{});
    ~TestMachine() override;

    uint64_t now_ns() override { return clock_.now(); }
    void idle(uint32_t ns) override { advance(ns); }
    void bus_cycle() override;
    void console_write(const char* s, size_t n) override { console.append(s, n); }
    void title_changed(const std::string& t) override { title = t; }
    [[noreturn]] void exit_program(int status) override { throw ProgramExit{status}; }
    void wait_for_key() override;
    std::string files_dir() override { return dir_; }
    int64_t calendar_time() override { return start_calendar_time + int64_t(now_ns() / 1000000000u); }
    uint64_t ns_since_midnight_at_power_on() override { return midnight_ns_; }
    const char* env_get(const char* name) override;
    void sound_port_written(uint16_t port, uint8_t value, uint64_t t_ns) override;
    uint8_t printer_status() override { return printer_state; }
    uint8_t printer_byte(uint8_t c) override {
        printed.push_back(char(c));
        return printer_status();
    }

    // Moves the clock as an idle does; keys whose time has come enter the keyboard buffer.
    void advance(uint64_t ns);
    // The host's hiccups: the first idle that ends at or after the emulated time t wakes ns
    // late; the first call into the machine at or after t comes ns later on the host.
    void late_wakeup_at(uint64_t t_ns, uint64_t ns) { late_wakeups_.push_back({t_ns, ns}); }
    void stall_at(uint64_t t_ns, uint64_t ns) { stalls_.push_back({t_ns, ns}); }
    // The emulated clock with its lag, drops and budget; host_ns() the virtual host clock. A bus
    // cycle is never taken for a stall: the step bound is at least bus_cycle_ns.
    EmulatedClock& clock() { return clock_; }
    uint64_t host_ns() const { return clock_.host(); }
    // A key pressed at time t (a BIOS key word, with the shift flags held).
    void key_at(uint64_t t_ns, uint16_t word, uint8_t shift = 0);
    // A key pressed as soon as the program next waits for one, or at once if it is polling.
    void key(uint16_t word, uint8_t shift = 0) { key_at(now_ns(), word, shift); }
    size_t keys_pending() const { return script_.size(); }

    // Files of the machine's current directory.
    void write_file(const std::string& name, const std::string& bytes);
    std::string read_file(const std::string& name) const;
    bool file_exists(const std::string& name) const;

    void set_env(const std::string& name, const std::string& value) { env_[name] = value; }
    void unset_env(const std::string& name) { env_.erase(name); }
    // Local time of day at power-on (sets the phase of the timer and the BIOS tick count).
    void set_time_of_day(uint64_t ns_since_midnight);

    // Ports written since the start (latch commands to counter 0 are counted, not logged).
    std::vector<PortWrite> port_log;
    uint64_t counter0_latches = 0;
    std::string console;
    std::string title;  // the application title last set
    std::string printed;
    audio::Renderer* audio = nullptr;  // when set, the sound port writes go to it as well
    uint8_t printer_state = 0x90;
    uint64_t bus_cycle_ns = 1000;
    // A loaded host: every call into the machine comes this much later on the host than its bus
    // cycle, time that the step bound keeps out of the emulated clock (it becomes lag).
    uint64_t host_delay_ns = 0;
    uint64_t time_limit_ns = UINT64_MAX;
    int64_t start_calendar_time = 1798624800;  // 2026-12-30 10:00:00 UTC

protected:
    void port_written(uint16_t port, uint8_t value) override;
    // The program ended by the host after its hook ran: status 128 + the signal, as a shell sees it.
    [[noreturn]] void end_by_host(int sig) override { throw ProgramExit{128 + sig}; }

private:
    struct ScriptedKey {
        uint64_t t_ns;
        uint16_t word;
        uint8_t shift;
    };
    struct Hiccup {
        uint64_t t_ns;
        uint64_t ns;
    };
    // The hiccup due at the emulated time t, if any (0 otherwise), taken off the list.
    static uint64_t take_due(std::vector<Hiccup>& list, uint64_t t_ns);
    void deliver_keys();
    EmulatedClock clock_;
    std::vector<Hiccup> late_wakeups_;
    std::vector<Hiccup> stalls_;
    uint64_t midnight_ns_ = 36000ull * 1000000000u;  // 10:00:00 local time
    std::deque<ScriptedKey> script_;
    std::map<std::string, std::string> env_;
    std::string dir_;
};

}  // namespace pc
