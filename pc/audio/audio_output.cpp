#include "pc/audio/audio_output.h"

#include <cstring>

namespace pc::audio {

namespace {
class SilentOutput : public AudioOutput {
public:
    void post(uint16_t, uint8_t, uint64_t) override {}
    std::string describe() const override { return "none"; }
};
}  // namespace

std::unique_ptr<AudioOutput> open_audio_output(const char* morz_audio, const Clocks& clocks, Print print, Setup setup) {
    std::string choice = morz_audio ? morz_audio : "auto";
    if (choice == "none") return std::make_unique<SilentOutput>();
    if (choice.rfind("wav:", 0) == 0) {
        std::string path = choice.substr(4);
        if (auto out = open_wav_output(path, clocks.emulated, setup, print)) return out;
        print("Cannot write the sound to " + path + ": the program runs silent.");
        return std::make_unique<SilentOutput>();
    }
    if (choice != "auto") {
        print("MORZ_AUDIO=" + choice + " is not auto, none or wav:PATH: the program runs silent.");
        return std::make_unique<SilentOutput>();
    }
    if (auto out = open_sdl_output(clocks.host, setup)) return out;
    print("No audio output could be opened: the program runs silent.");
    return std::make_unique<SilentOutput>();
}

}  // namespace pc::audio
