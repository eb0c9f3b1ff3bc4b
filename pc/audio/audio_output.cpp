/*
 * Turns the setting's text into one output object: the text is checked, then the openers are tried
 * in turn and the first that returns an object wins. Each path that fails ends in a silent output,
 * so the caller never gets nullptr.
 */
#include "pc/audio/audio_output.h"

#include <stdlib.h>

#include <cstring>

namespace pc::audio {

namespace {
// Keeps the base class's defaults for the rest: no pacer, and the fixed 80 ms lag budget.
class SilentOutput : public AudioOutput {
public:
    void post(uint16_t, uint8_t, uint64_t) override {}
    std::string describe() const override { return "none"; }
};
}  // namespace

bool audio_setting_valid(const char* morz_audio) {
    if (morz_audio == nullptr) return true;
    std::string v = morz_audio;
    // The size test refuses a bare "wav:", while "wav:a" passes; an empty string is refused too,
    // unlike an unset one.
    return v == "auto" || v == "none" || (v.rfind("wav:", 0) == 0 && v.size() > 4);
}

std::unique_ptr<AudioOutput> open_audio_output(const char* morz_audio, const Clocks& clocks, Print print, Setup setup) {
    if (!audio_setting_valid(morz_audio)) return std::make_unique<SilentOutput>();  // refused at the start
    std::string choice = morz_audio ? morz_audio : "auto";
    if (choice == "none") return std::make_unique<SilentOutput>();
    if (choice.rfind("wav:", 0) == 0) {
        std::string path = choice.substr(4);
        if (auto out = open_wav_output(path, clocks.emulated, setup, print)) return out;
        print("Cannot write the sound to " + path + ": the program runs silent.");
        return std::make_unique<SilentOutput>();
    }
    // SDL_AUDIODRIVER names SDL's one driver to use: then SDL's.
    const char* sdl_driver = getenv("SDL_AUDIODRIVER");
    // An empty SDL_AUDIODRIVER counts as unset.
    if (!(sdl_driver && *sdl_driver)) {
        if (auto out = open_pipewire_output(clocks.host, setup, clocks.emulated)) return out;
        if (auto out = open_pulse_output(clocks.host, setup, clocks.emulated)) return out;
    }
    if (auto out = open_sdl_output(clocks.host, setup, clocks.emulated)) return out;
    print("No audio output could be opened: the program runs silent.");
    return std::make_unique<SilentOutput>();
}

}  // namespace pc::audio
