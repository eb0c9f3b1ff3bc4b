#include "pc/host/host_machine.h"

#include "pc/audio/device_output.h"
#include "pc/audio/fm_source.h"
#include "pc/audio/render_pacer.h"
#include "pc/audio/renderer.h"
#include "pc/band/band.h"
#include "pc/band/band_settings.h"
#include "pc/host/host_printer.h"
#include "pc/thread_cpu.h"
#include "pc/visible_text.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace pc {

namespace {
constexpr uint64_t kScreenLookNs = 2000000;  // the screen compared at most this often while idling
// Waiting this long for a key, the machine lets a quiet device rest.
constexpr uint64_t kKeyRestNs = 1000000000;
// While the device rests, the machine wakes at most this often (a key wakes it at once).
constexpr uint64_t kRestingWakeNs = 100000000;
// The real-time priority the machine takes on a loaded host: below the audio thread's, so that a
// render is never held up by the machine it wakes.
constexpr int kLoadedPriority = audio::kAudioThreadPriority / 2;

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

// Nanoseconds since local midnight now.
uint64_t local_day_ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t secs = ts.tv_sec;
    tm local{};
    localtime_r(&secs, &local);
    uint64_t day_secs = uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 + uint64_t(local.tm_sec);
    return day_secs * 1000000000u + uint64_t(ts.tv_nsec);
}

// MORZ_BAND's conditions (the environment's check has refused a value it cannot take).
std::optional<band::BandSettings> band_from_env() {
    std::optional<band::BandSettings> settings;
    std::string error;
    if (!band::parse_band(std::getenv("MORZ_BAND"), settings, error)) settings.reset();
    return settings;
}
}  // namespace

HostMachine::HostMachine(const MachineConfig& config) : Machine(config) {
    remember_process_cpus();  // before the machine keeps to the renders' processor
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);  // sleeps end when asked, not up to 50 us late
    midnight_ns_ = local_day_ns();
    t0_ns_ = monotonic_ns();
    pit().set_phase(Pit::clocks_at(midnight_ns_));
    // The audio device opens now: its start-up stall passes before the first tone.
    FmChips chips = fm_chips_of(config.sound_card.kind);
    std::optional<band::BandSettings> band = band_from_env();
    audio_ = audio::open_audio_output(
        std::getenv("MORZ_AUDIO"), {[this] { return host_ns(); }, [this] { return clock_.now(); }},
        [this](const std::string& line) { add_notice(line); },
        [chips, band, this](audio::Renderer& r) {
            if (chips != FmChips::none) r.add_source(std::make_unique<audio::FmSource>(chips));
            r.set_stage(band::make_band(band, files_dir()));
        });
    clock_.set_budget(audio_->lag_budget_ns(host_ns()));
    audio_opened_ = true;
    pacer_ = audio_->pacer();
    if (pacer_) rebases_seen_ = pacer_->rebases();  // the first open's: the clock has no lag yet
    // A key wakes the machine at once: it is taken, and its echo drawn, without waiting for the
    // next render.
    if (pacer_) keyboard().set_on_push([pacer = pacer_] { pacer->wake(); });
    at_exit([this] { keyboard().set_on_push({}); });
    const char* audio_choice = std::getenv("MORZ_AUDIO");
    if (audio_->describe() == "none" && !(audio_choice && std::string(audio_choice) == "none"))
        title_note_ = "(no sound)";  // silent, though sound was asked for
    at_exit([this] { audio_.reset(); });
    // A print job still being collected goes to the spooler before the program ends.
    printer_ = std::make_unique<HostPrinter>(std::getenv("MORZ_PRINTER"), std::getenv("PATH"));
    at_exit([this] { printer_.reset(); });
}

HostMachine::~HostMachine() = default;

MachineConfig HostMachine::config_from_env() {
    MachineConfig c;
    c.xms = xms_mode_from_env(std::getenv("MORZ_XMS")).value_or(XmsMode::on);
    sound_card_from_env(std::getenv("MORZ_SOUNDBOARD"), c.sound_card);
    return c;
}

uint64_t HostMachine::host_ns() const { return monotonic_ns() - t0_ns_; }

// Sleeps when the emulated clock has caught up with its reference: until a render of a device
// that paces the machine grants the idle's end, else until the idle's end or the next wake-up the
// wake interval allows. A late wake-up becomes lag, and a lag at least as long as the idle means
// no sleep.
void HostMachine::idle(uint32_t ns) {
    // A resting device takes no writes in time: the machine wakes seldom, a key wakes it at once,
    // and while the key waits to be read the program's idles end on time.
    uint64_t interval = EmulatedClock::kWakeIntervalNs;
    if (audio_ && audio_->resting()) interval = keyboard().count() == 0 ? kRestingWakeNs : 0;
    clock_.set_wake_interval(interval);
    uint64_t end = clock_.idle(ns);
    uint64_t host = host_ns();
    uint64_t now = reference_ns(host);
    if (now < end) {
        // What the program drew goes out before the machine sleeps.
        if (front_end_ && host - screen_looked_at_ >= kScreenLookNs) {
            screen_looked_at_ = host;
            look_at_screen();
        }
        // A device that has had nothing to sound for a while rests; the next write wakes it.
        if (audio_ && audio_->rest(host)) host = host_ns();
        if (pacer_ && pacer_->pacing(host)) {
            audio_->follow_server(host);
            // Every write stamped before the idle's end is queued: renders that grant less need not
            // wake the machine, the first one that grants as much does.
            // A key cuts the sleep short; renders that go stale end it too (the host's time then).
            pacer_->sleep_until(clock_.idle_end(), host, t0_ns_ + pacer_->paced_deadline(end));
            keep_to_render_cpu();
            host = host_ns();
            now = reference_ns(host);
            // A render found the machine behind: the host is loaded, and the machine must get a
            // processor as soon as a render wakes it. It takes real-time priority where the system
            // allows it, below the audio thread's (only then: a machine that keeps up needs none).
            if (!priority_raised_ && pacer_->late_renders() > 0) {
                priority_raised_ = true;
                sched_param p{};
                p.sched_priority = kLoadedPriority;
                pthread_setschedparam(pthread_self(), SCHED_RR, &p);
            }
        }
        while (now < end && !(pacer_ && pacer_->pacing(host))) {
            uint64_t at = t0_ns_ + (pacer_ ? pacer_->host_at(end) : end);
            if (pacer_) {
                // No renders come (the device rests, or has not begun): a key still wakes the machine.
                bool key = pacer_->sleep_until(clock_.idle_end(), host, at);
                host = host_ns();
                now = reference_ns(host);
                if (key) break;
                continue;
            }
            timespec ts{time_t(at / 1000000000u), long(at % 1000000000u)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
            host = host_ns();
            now = reference_ns(host);
        }
    }
    if (audio_) clock_.set_budget(audio_->lag_budget_ns(host));
    if (sound_note_due_.exchange(false)) set_title_note("(sound not written)");
    clock_.woke(now);
}

// The machine runs on the processor the renders run on (the sound server's audio thread's, where
// the renders keep to it). A render wakes it every block: on the same processor the wake-up needs
// no call across processors, which on a virtual machine costs about as much again as the
// machine's own work. The machine still runs only once the render is done (the audio thread's
// priority is the higher), and follows the renders if they move. Where that is not allowed, the
// machine stops following them.
void HostMachine::keep_to_render_cpu() {
    int cpu = pacer_->render_cpu();
    if (cpu < 0 || cpu == machine_cpu_ || machine_cpu_ == -2) return;
    machine_cpu_ = keep_thread_to_cpu(cpu) ? cpu : -2;
    if (front_end_ && machine_cpu_ >= 0) front_end_->keep_to_cpu(cpu);
}

// What the program drew reaches the front end when the program waits, not at the front end's
// next look of its own.
void HostMachine::look_at_screen() {
    if (screen_watch_.changed(memory(), video().rows())) front_end_->screen_changed();
}

// The machine's own start-up notices (no sound device) follow the program's title block, the
// lines up to its first empty line: printed earlier, the program's first screen clear would
// wipe them before anyone could read them. The sound file failing once the output is open puts
// "(sound not written)" in the title at the next idle; its line, when it comes after the title
// block, is said on standard error when the program ends, once the terminal is its own again.
void HostMachine::add_notice(const std::string& line) {
    std::lock_guard<std::mutex> lock(notices_mutex_);
    // A line from the sound output once it is open: its file failed. The title says so too.
    if (audio_opened_) sound_note_due_ = true;
    (title_ended_ ? late_notices_ : notices_) += line + "\n";
}

void HostMachine::console_write(const char* s, size_t n) {
    size_t split = n;
    std::string notices;
    {
        std::lock_guard<std::mutex> lock(notices_mutex_);
        for (size_t i = 0; i < n && !title_ended_; ++i) {
            title_ended_ = s[i] == '\n' && last_console_char_ == '\n';
            last_console_char_ = s[i];
            split = i + 1;
        }
        if (title_ended_) notices.swap(notices_);
    }
    write_console(s, split);
    write_console(notices.data(), notices.size());
    write_console(s + split, n - split);
}

void HostMachine::write_console(const char* s, size_t n) {
    if (n == 0) return;
    if (front_end_) return front_end_->console_write(s, n);
    std::string lines = visible_lines(std::string_view(s, n));
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(stdout);
}

void HostMachine::run_exit_hooks() {
    for (auto it = exit_hooks_.rbegin(); it != exit_hooks_.rend(); ++it) (*it)();
    exit_hooks_.clear();
    std::fflush(stdout);
    std::string late;
    {
        std::lock_guard<std::mutex> lock(notices_mutex_);
        late.swap(late_notices_);
    }
    for (size_t at = 0, end; (end = late.find('\n', at)) != std::string::npos; at = end + 1)
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, visible_text(late.substr(at, end - at)).c_str());
}

void HostMachine::exit_program(int status) {
    run_exit_hooks();
    std::exit(status);
}

// What the program kept is on disk and the terminal is put back: the signal now takes its
// default course, so that the shell sees the program ended by it.
void HostMachine::end_by_host(int sig) {
    run_exit_hooks();
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    std::_Exit(128 + sig);
}

void HostMachine::wait_for_key() {
    if (front_end_) {
        front_end_->need_screen();
        look_at_screen();
    }
    if (pacer_) pacer_->park();  // nothing to write until the key
    // A device with nothing to sound rests while no key comes.
    bool rested = false;
    while (!rested && !keyboard().wait_not_empty_for(kKeyRestNs)) rested = audio_ && audio_->rest(host_ns());
    if (rested) keyboard().wait_not_empty();
    if (pacer_) pacer_->unpark();
    clock_.catch_up(reference_ns(host_ns()));
}

void HostMachine::video_bios(Regs& r) {
    if (!front_end_) return Machine::video_bios(r);
    front_end_->video_call(r, [&] { Machine::video_bios(r); });
}

void HostMachine::break_mode_changed(bool ignored) { std::signal(SIGINT, ignored ? SIG_IGN : SIG_DFL); }

int64_t HostMachine::calendar_time() { return int64_t(std::time(nullptr)); }

const char* HostMachine::env_get(const char* name) { return std::getenv(name); }

void HostMachine::sound_port_written(uint16_t port, uint8_t value, uint64_t t_ns) {
    if (!audio_) return;
    audio_->post(port, value, t_ns);
    // A write that opened the device again set its reference back to the machine's present (or
    // its first render anchored the frames there): the lag of the seldom wake-ups at rest, and
    // of the open, is forgiven, not made up at once.
    if (pacer_ && pacer_->rebases() != rebases_seen_) {
        rebases_seen_ = pacer_->rebases();
        clock_.rebase(reference_ns(host_ns()));
    }
}

// The title the front end shows: the program's name, the title the program set, the note.
void HostMachine::title_changed(const std::string& title) {
    title_ = title;
    show_title();
}

void HostMachine::set_title_note(const std::string& note) {
    title_note_ = note;
    if (!title_.empty()) show_title();
}

void HostMachine::show_title() {
    if (!front_end_) return;
    std::string shown = "morz: " + visible_text(title_);
    if (!title_note_.empty()) shown += " " + title_note_;
    front_end_->set_title(shown);
}

uint8_t HostMachine::printer_status() { return printer_ ? printer_->status() : HostPrinter::OFF_LINE; }

uint8_t HostMachine::printer_byte(uint8_t c) { return printer_ ? printer_->put(c) : HostPrinter::OFF_LINE; }

}  // namespace pc
