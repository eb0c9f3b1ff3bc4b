// The sound through SDL2: a callback renders each block on the device's own thread, mapped to
// the emulated clock by a DeviceClock. SDL's dummy and disk drivers do not keep real time and
// are never used.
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
#include "pc/audio/device_clock.h"
#include "pc/audio/render_pacer.h"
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
// otherwise), and the latency from a stamp to the stream covers one more block: with 1024 frames
// a stamp was heard up to 54 ms after it (measured through PulseAudio), with 512 within 40.
constexpr int kCallbackFrames = 512;
// The device clock drifts within its band by about a frame a second: a margin for the drift
// between the callbacks that measure the budget.
constexpr double kMarginFrames = 0.001 * kSampleRate;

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
    explicit SdlOutput(Clock clock) : clock_(std::move(clock)) {}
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
            SDL_AudioSpec want{};
            want.freq = kSampleRate;
            want.format = AUDIO_F32SYS;
            want.channels = kChannels;
            want.samples = kCallbackFrames;
            want.callback = &SdlOutput::callback;
            want.userdata = this;
            SDL_AudioSpec have{};
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (device_ != 0) {
                driver_ = driver;
                // The latency covers the block the callbacks get.
                block_ = have.samples > 0 ? int(have.samples) : kCallbackFrames;
                clock_map_ = DeviceClock(latency_for_block(block_));
                smoothed_budget_ns_ = first_budget_ns(block_);
                budget_ns_.store(uint64_t(smoothed_budget_ns_), std::memory_order_relaxed);
                SDL_PauseAudioDevice(device_, 0);
                return true;
            }
            SDL_AudioQuit();
        }
        return false;
    }

    void post(uint16_t port, uint8_t value, uint64_t t_ns) override { renderer_.post(port, value, t_ns); }
    Renderer& renderer() { return renderer_; }
    std::string describe() const override { return std::string("sdl:") + (driver_ ? driver_ : "?"); }
    // What the callbacks leave of the latency: a write stamped the budget behind the latest
    // callback still comes before the frames rendered so far, and the budget grows with the time
    // since that callback, up to two blocks (a device that stops calls back no more).
    uint64_t lag_budget_ns(uint64_t host_ns) const override {
        uint64_t at = last_callback_ns_.load(std::memory_order_relaxed);
        uint64_t since = host_ns > at ? host_ns - at : 0;
        uint64_t most = uint64_t(2.0 * block_ * 1e9 / kSampleRate);
        return budget_ns_.load(std::memory_order_relaxed) + (since < most ? since : most);
    }
    RenderPacer* pacer() override { return &pacer_; }

private:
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
        // The machine runs the program up to now first: every write stamped before t is queued.
        self->pacer_.render_due(t);
        FrameMap map = self->clock_map_.update(t, self->renderer_.next_frame(), self->renderer_.quiet());
        self->renderer_.render(reinterpret_cast<float*>(stream), frames, map);
        self->update_budget(map, t);
        self->last_callback_ns_.store(t, std::memory_order_relaxed);
    }

    // The time from the newest frame whose writes are taken (the block and the sources'
    // lookahead) to the frame a write stamped now goes to, less a margin.
    // Callbacks come in bursts when the server fills its buffer: the budget falls at once to
    // the least and climbs back slowly.
    void update_budget(const FrameMap& map, uint64_t t) {
        double taken = double(renderer_.next_frame() + renderer_.lookahead()) + kMarginFrames;
        double ns = (map.frame_at(t) - taken) / map.frames_per_ns;
        double b = ns > 0 ? ns : 0;
        smoothed_budget_ns_ = b < smoothed_budget_ns_ ? b : smoothed_budget_ns_ + (b - smoothed_budget_ns_) / 1024;
        budget_ns_.store(uint64_t(smoothed_budget_ns_), std::memory_order_relaxed);
    }

    Clock clock_;
    Renderer renderer_;
    RenderPacer pacer_;
    std::atomic<uint64_t> last_callback_ns_{0};
    DeviceClock clock_map_;
    SDL_AudioDeviceID device_ = 0;
    const char* driver_ = nullptr;
    bool priority_set_ = false;
    int block_ = kCallbackFrames;
    // Before the first callback: the latency less one block.
    static double first_budget_ns(int block) {
        return double(latency_for_block(block)) - (block + kMarginFrames) * 1e9 / kSampleRate;
    }
    double smoothed_budget_ns_ = first_budget_ns(kCallbackFrames);
    std::atomic<uint64_t> budget_ns_{uint64_t(first_budget_ns(kCallbackFrames))};
};
}  // namespace

std::unique_ptr<AudioOutput> open_sdl_output(Clock host_clock, const Setup& setup) {
    auto out = std::make_unique<SdlOutput>(std::move(host_clock));
    if (setup) setup(out->renderer());
    if (!out->open()) return nullptr;
    return out;
}

}  // namespace pc::audio
