// Where the rendered sound goes, chosen by MORZ_AUDIO: unset or "auto" (PipeWire, else the first
// SDL driver that opens an output, else silent), "none" (silent), "wav:PATH" (a WAV file written in real
// time). Opened when the machine starts, so the device is running before the first tone.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pc/audio/audio_format.h"

namespace pc::audio {

using Clock = std::function<uint64_t()>;              // nanoseconds from power-on, any thread
// The machine's two clocks on one origin: the host's, and the emulated one that the port writes
// are stamped with, which trails the host's by the lag (time the host did not give the program).
struct Clocks {
    Clock host;
    Clock emulated;
};
// One line for the user: at start-up, or later from an output's thread (a WAV write that failed).
using Print = std::function<void(const std::string&)>;
class Renderer;
class RenderPacer;
// Adds the sources beyond the speaker (the FM chip) before the output starts rendering.
using Setup = std::function<void(Renderer&)>;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Machine thread: a port write that changes the sound, at emulated time t_ns.
    virtual void post(uint16_t port, uint8_t value, uint64_t t_ns) = 0;
    // What the output is: "none", "pipewire", "sdl:<driver>", "wav:<path>".
    virtual std::string describe() const = 0;
    // The longest lag of the emulated clock that the sound still absorbs at host time host_ns: a
    // write stamped that far behind it still reaches the renderer before its frame is rendered.
    virtual uint64_t lag_budget_ns(uint64_t host_ns) const {
        (void)host_ns;
        return kSilentLagBudgetNs;
    }
    // The renders that pace the machine's thread (a device's callbacks), or nullptr.
    virtual RenderPacer* pacer() { return nullptr; }
    // Machine thread, while nothing is written: lets a device rest once it has had nothing to
    // sound for a while (the next write wakes it). Whether it went to rest now.
    virtual bool rest(uint64_t host_ns) {
        (void)host_ns;
        return false;
    }
    virtual uint64_t rests() const { return 0; }  // times it went to rest
    // Gaps in the sound that the sound server reported (it had no frames ready to play); -1 for
    // an output whose server reports none.
    virtual int64_t underruns() const { return -1; }
    // Machine thread: the device rests now (closed until the next write).
    virtual bool resting() const { return false; }
    // Machine thread, while the renders pace it: keeps the renders on the processor of the sound
    // server's audio thread (looked up at most once a second).
    virtual void follow_server(uint64_t host_ns) { (void)host_ns; }
    // With no sound nothing needs the writes in time: the lag only has to stay short against the
    // keys (four wake intervals of the machine).
    static constexpr uint64_t kSilentLagBudgetNs = 80000000;
    // A resting device, or one whose renders have not begun (again), takes nothing in time: the
    // machine may wake as seldom as a quarter of this (keys wake it at once), and the first
    // render anchors on the writes that wait.
    static constexpr uint64_t kRestingLagBudgetNs = 400000000;
};

// MORZ_AUDIO: true for unset, "auto", "none" and "wav:" with a path.
bool audio_setting_valid(const char* morz_audio);

std::unique_ptr<AudioOutput> open_audio_output(const char* morz_audio, const Clocks& clocks, Print print,
                                               Setup setup = {});

// A stream of PipeWire's own, where a PipeWire server with a sound output answers; nullptr if
// none. Its renders pace the machine and are its clock (pacer()).
std::unique_ptr<AudioOutput> open_pipewire_output(Clock host_clock, const Setup& setup = {},
                                                  Clock emulated_clock = {});
// A stream of PulseAudio's own, where a PulseAudio server (or PipeWire's) answers; nullptr if
// none. Its renders pace the machine and are its clock (pacer()).
std::unique_ptr<AudioOutput> open_pulse_output(Clock host_clock, const Setup& setup = {},
                                               Clock emulated_clock = {});
// The SDL device on the first driver (pipewire, pulseaudio, alsa) that opens; nullptr if none.
// Its renders pace the machine and are its clock (pacer()).
std::unique_ptr<AudioOutput> open_sdl_output(Clock host_clock, const Setup& setup = {}, Clock emulated_clock = {});
// The WAV file at path, rendered by the emulated clock; nullptr when it cannot be created or
// its header not written. A later write that fails ends the file and is told once, by print
// from the output's own thread (or at its destruction).
std::unique_ptr<AudioOutput> open_wav_output(const std::string& path, Clock emulated_clock, const Setup& setup = {},
                                             Print print = {});

}  // namespace pc::audio
