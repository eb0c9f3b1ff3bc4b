// The sound through SDL2: a callback renders each block on the device's own thread, its frames
// mapped to the emulated clock by the RenderPacer, which the renders pace. After a second with
// nothing to sound the device is closed (SDL's paused devices go on streaming silence, at the
// same cost to the sound server), and the next write opens it again. SDL's dummy and disk
// drivers do not keep real time and are never used.
#include <SDL.h>
#include <stdlib.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <span>
#include <string_view>

#include "pc/audio/audio_output.h"
#include "pc/audio/render_pacer.h"
#include "pc/audio/rest_watch.h"
#include "pc/audio/renderer.h"

namespace pc::audio {

namespace {
// PipeWire's own driver first: through pipewire-pulse the same stream costs the server ten times
// as much. It counts only where PipeWire has a sound output (a desktop may run PipeWire for video
// beside PulseAudio for sound).
constexpr const char* kDrivers[] = {"pipewire", "pulseaudio", "alsa"};
// Blocks of 10.7 ms. Each callback wakes the audio thread, the machine and the server, so longer
// blocks cost less, but a block is heard about one block after its callback (PipeWire's period
// is the block; PulseAudio's buffer is one block, as SDL asks unless PULSE_LATENCY_MSEC says
// otherwise), and a write made while one block renders lands in the next: with 512 frames a
// write is heard within 40 ms of it.
constexpr int kCallbackFrames = 512;
// Quiet this long, the device is closed until the next write.
constexpr uint64_t kRestAfterNs = 1000000000;

// Keeps the drivers' complaints about missing servers and cards off the terminal.
class QuietStderr {
public:
    QuietStderr() {
        saved_ = dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 2);
            ::close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, 2);
            ::close(saved_);
        }
    }

private:
    int saved_;
};

class SdlOutput : public AudioOutput {
public:
    SdlOutput(Clock clock, Clock emulated) : clock_(std::move(clock)), emulated_(std::move(emulated)) {}
    ~SdlOutput() override {
        if (device_) SDL_CloseAudioDevice(device_);
        if (driver_) SDL_AudioQuit();
    }

    bool open() {
        QuietStderr quiet;
        // SDL_AUDIODRIVER names the one driver to use, as SDL's own rule has it.
        const char* chosen = getenv("SDL_AUDIODRIVER");
        const char* const only[] = {chosen};
        bool one = chosen && *chosen;
        for (const char* driver : one ? std::span<const char* const>(only) : std::span<const char* const>(kDrivers)) {
            if (SDL_AudioInit(driver) != 0) continue;
            if (std::string_view(driver) == "pipewire" && SDL_GetNumAudioDevices(0) <= 0) {
                SDL_AudioQuit();
                continue;
            }
            driver_ = driver;
            if (open_device()) return true;
            driver_ = nullptr;
            SDL_AudioQuit();
        }
        return false;
    }

    void post(uint16_t port, uint8_t value, uint64_t t_ns) override {
        renderer_.post(port, value, t_ns);
        uint64_t now = clock_();
        rest_watch_.written(now);
        if (!device_ && driver_ && (reopen_failed_ns_ == 0 || now - reopen_failed_ns_ > kRestAfterNs)) {
            // The sound comes back: the device opens, and its first render anchors the frames so
            // that this write still plays whole.
            QuietStderr quiet;
            reopen_failed_ns_ = open_device() ? 0 : (now == 0 ? 1 : now);
        }
    }
    // Closes the device once the renders have found nothing to sound, and no write waiting, for
    // kRestAfterNs since the latest write.
    bool rest(uint64_t host_ns) override {
        if (!device_ || !rest_watch_.due(host_ns)) return false;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        pacer_.stop();
        rest_watch_.reset();
        ++rests_;
        return true;
    }
    uint64_t rests() const override { return rests_; }
    Renderer& renderer() { return renderer_; }
    std::string describe() const override { return std::string("sdl:") + (driver_ ? driver_ : "?"); }
    // A machine behind its grant by more than a block writes too late for the render that takes
    // its writes; beyond three the lag is dropped. A resting device, or one whose renders have
    // not begun (again), takes nothing in time: its first render anchors on the writes waiting.
    uint64_t lag_budget_ns(uint64_t host_ns) const override {
        return device_ && pacer_.pacing(host_ns) ? uint64_t(3.0 * block_ * 1e9 / kSampleRate) : kRestingLagBudgetNs;
    }
    bool resting() const override { return device_ == 0; }
    RenderPacer* pacer() override { return &pacer_; }

private:
    bool open_device() {
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = kChannels;
        want.samples = kCallbackFrames;
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        priority_set_ = false;  // a new device thread
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        block_ = have.samples > 0 ? int(have.samples) : kCallbackFrames;
        // A new PulseAudio stream asks for its first two blocks at once: a write that opened the
        // device goes a block further out, or the machine, held while it opened, could not make
        // the writes after it in time for the second (they would merge, a dot lost).
        pacer_.set_start_margin(std::string_view(driver_) == "pulseaudio" ? block_ : 0);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    static void callback(void* self_ptr, Uint8* stream, int len) {
        auto* self = static_cast<SdlOutput*>(self_ptr);
        if (!self->priority_set_) {
            // A late callback is a dropout: take real-time priority where the system allows it.
            self->priority_set_ = true;
            sched_param p{};
            p.sched_priority = 10;
            pthread_setschedparam(pthread_self(), SCHED_RR, &p);
        }
        int frames = len / int(sizeof(float) * kChannels);
        uint64_t t = self->clock_();
        Renderer& r = self->renderer_;
        FrameMap map = self->pacer_.render_due(t, r.next_frame(), frames, r.lookahead(), r.earliest_stamp(),
                                               self->emulated_ ? self->emulated_() : UINT64_MAX);
        r.render(reinterpret_cast<float*>(stream), frames, map);
        self->rest_watch_.rendered(t, r.quiet());
    }

    Clock clock_;
    Clock emulated_;  // the machine's emulated clock, read where the renders anchor
    Renderer renderer_;
    RenderPacer pacer_;
    SDL_AudioDeviceID device_ = 0;
    const char* driver_ = nullptr;
    bool priority_set_ = false;
    int block_ = kCallbackFrames;
    RestWatch rest_watch_{kRestAfterNs};
    uint64_t rests_ = 0;
    uint64_t reopen_failed_ns_ = 0;  // host time the device last failed to open again
};
}  // namespace

std::unique_ptr<AudioOutput> open_sdl_output(Clock host_clock, const Setup& setup, Clock emulated_clock) {
    auto out = std::make_unique<SdlOutput>(std::move(host_clock), std::move(emulated_clock));
    if (setup) setup(out->renderer());
    if (!out->open()) return nullptr;
    return out;
}

}  // namespace pc::audio
