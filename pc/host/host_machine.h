// The real machine: an emulated clock over CLOCK_MONOTONIC for the timer, the current directory
// for DOS files, standard output for the console. Terminal and audio back ends attach here.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pc/audio/audio_output.h"
#include "pc/audio/render_pacer.h"
#include "pc/devices/emulated_clock.h"
#include "pc/devices/screen_watch.h"
#include "pc/host/front_end.h"
#include "pc/machine.h"

namespace pc {

class HostPrinter;

class HostMachine : public Machine {
public:
    explicit HostMachine(const MachineConfig& config);
    ~HostMachine() override;

    uint64_t now_ns() override { return clock_.now(); }
    void idle(uint32_t ns) override;
    // Behind its reference the clock needs no reading of the host's: the polls that wait for a
    // counter step then cost no host time of their own.
    void bus_cycle() override {
        if (!clock_.step_on_lag()) clock_.step(reference_ns(host_ns()));
    }
    void console_write(const char* s, size_t n) override;
    [[noreturn]] void exit_program(int status) override;
    void run_exit_hooks();
    void wait_for_key() override;
    void break_mode_changed(bool ignored) override;
    std::string files_dir() override { return "."; }
    int64_t calendar_time() override;
    uint64_t ns_since_midnight_at_power_on() override { return midnight_ns_; }
    const char* env_get(const char* name) override;
    void sound_port_written(uint16_t port, uint8_t value, uint64_t t_ns) override;
    void title_changed(const std::string& title) override;
    uint8_t printer_status() override;
    uint8_t printer_byte(uint8_t c) override;

    // Called, last added first, before the process ends by exit_program.
    void at_exit(std::function<void()> fn) { exit_hooks_.push_back(std::move(fn)); }

    // A note after the title the program set ("(no sound)"), empty for none.
    void set_title_note(const std::string& note);

    // The front end that shows the screen and feeds the keyboard (the terminal or a window).
    void attach_front_end(FrontEnd* f) { front_end_ = f; }

    // The emulated clock with its lag and drops; host_ns() is the host clock on the same origin.
    const EmulatedClock& clock() const { return clock_; }
    uint64_t host_ns() const;
    // What the emulated clock follows at host time host: the device's renders while they pace
    // the machine, else the host clock (continued from where the renders left it).
    uint64_t reference_ns(uint64_t host) const { return pacer_ ? pacer_->reference(host) : host; }
    // The output's rests (its device closed while quiet).
    uint64_t audio_rests() const { return audio_ ? audio_->rests() : 0; }
    // The gaps its sound server reported; -1 where it reports none.
    int64_t audio_underruns() const { return audio_ ? audio_->underruns() : -1; }
    // What the sound goes to (AudioOutput::describe()).
    std::string audio_output() const { return audio_ ? audio_->describe() : "none"; }
    // The renders that pace the machine, when the output has them (else nullptr).
    const audio::RenderPacer* pacer() const { return pacer_; }

    // The machine's settings from the environment (MORZ_XMS, MORZ_SOUNDBOARD), checked before.
    static MachineConfig config_from_env();

protected:
    void video_bios(Regs& r) override;
    [[noreturn]] void end_by_host(int sig) override;

private:
    void write_console(const char* s, size_t n);
    void add_notice(const std::string& line);  // from any thread
    void show_title();
    void look_at_screen();
    void keep_to_render_cpu();

    FrontEnd* front_end_ = nullptr;
    ScreenWatch screen_watch_;
    uint64_t screen_looked_at_ = 0;  // host time of the latest look while idling
    std::mutex notices_mutex_;
    std::string notices_;          // the machine's own start-up lines, not yet shown
    std::string late_notices_;     // lines that came after the title block, for the end
    bool title_ended_ = false;     // the program's title block has been written
    std::atomic<bool> audio_opened_{false};
    std::atomic<bool> sound_note_due_{false};  // the sound file failed: the title is to say so
    std::string title_;            // the program's title; none shown until it sets one
    std::string title_note_;
    char last_console_char_ = 0;
    uint64_t t0_ns_ = 0;
    EmulatedClock clock_;
    uint64_t midnight_ns_ = 0;
    std::vector<std::function<void()>> exit_hooks_;
    std::unique_ptr<audio::AudioOutput> audio_;  // chosen by MORZ_AUDIO
    audio::RenderPacer* pacer_ = nullptr;        // the output's, when its renders pace the machine
    bool priority_raised_ = false;
    int machine_cpu_ = -1;       // the processor the machine keeps to (-1: any; -2: not allowed)
    uint64_t rebases_seen_ = 0;  // the pacer's rebases the clock has followed
    std::unique_ptr<HostPrinter> printer_;       // chosen by MORZ_PRINTER
};

}  // namespace pc
