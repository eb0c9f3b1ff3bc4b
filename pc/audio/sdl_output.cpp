// The sound through SDL2: SDL's callback renders each block on the device's thread. SDL's dummy
// and disk drivers do not keep real time and are never used.
#include <SDL.h>
#include <stdlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <span>
#include <string_view>

#include "pc/audio/device_output.h"

namespace pc::audio {

namespace {
// PipeWire's own driver first: through pipewire-pulse the same stream costs the server ten times
// as much. It counts only where PipeWire has a sound output (a desktop may run PipeWire for video
// beside PulseAudio for sound).
constexpr const char* kDrivers[] = {"pipewire", "pulseaudio", "alsa"};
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

class SdlOutput : public DeviceOutput {
public:
    using DeviceOutput::DeviceOutput;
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
            if (start()) return true;
            driver_ = nullptr;
            SDL_AudioQuit();
        }
        return false;
    }
    std::string describe() const override { return std::string("sdl:") + (driver_ ? driver_ : "?"); }

private:
    bool open_device(int& block) override {
        QuietStderr quiet;
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = kChannels;
        want.samples = kDeviceBlockFrames;
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        block = have.samples;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    void close_device() override {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    static void callback(void* self_ptr, Uint8* stream, int len) {
        auto* self = static_cast<SdlOutput*>(self_ptr);
        self->raise_priority();  // (PipeWire's own data thread has its priority from PipeWire)
        self->render_block(reinterpret_cast<float*>(stream), len / int(sizeof(float) * kChannels));
    }

    SDL_AudioDeviceID device_ = 0;
    const char* driver_ = nullptr;
};
}  // namespace

std::unique_ptr<AudioOutput> open_sdl_output(Clock host_clock, const Setup& setup, Clock emulated_clock) {
    return open_device_output<SdlOutput>(std::move(host_clock), setup, std::move(emulated_clock));
}

}  // namespace pc::audio
