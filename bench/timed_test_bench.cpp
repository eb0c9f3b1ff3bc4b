// One whole timed test at 1000 characters per minute on the host machine, the sound into a WAV
// file, while a fast typist copies: one key every 60 ms into the keyboard buffer, each a
// character he has already heard. In the finishing minute he presses Esc twice. Reports the CPU
// time of the process and the speed measured from the WAV file: the unit length from the
// keyed tone and gap lengths within characters (1 unit a dot and an element gap, 3 a dash).
// Usage: timed_test_bench [directory for the WAV file, default /tmp]
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pc/audio/keying_edges.h"
#include "pc/audio/speaker_source.h"
#include "pc/host/host_machine.h"
#include "pc/pc.h"
#include "src/editor/typing_lag.h"
#include "src/morse/morse_sender.h"
#include "src/shared/editor_state.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/training/timed_test.h"
#include "tests/support/bios_keys.h"
#include "tests/support/trainer_fixture.h"

namespace {

constexpr int16_t kSpeed = 1000;
constexpr uint64_t kKeyEveryNs = 60'000'000;

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The host machine with a typist at its keyboard: between ticks he looks at what has been sent
// and presses his next key when it is due.
class TypistMachine : public pc::HostMachine {
public:
    using pc::HostMachine::HostMachine;
    int typed = 0;
    int escapes = 0;
    void idle(uint32_t ns) override {
        pc::HostMachine::idle(ns);
        uint64_t now = now_ns();
        if (now < next_key_) return;
        if (editor.test_finishing) {
            if (finishing_since_ == 0) finishing_since_ = now;
            // Esc to see the results after a second, Esc again to end.
            if (escapes < 2 && now >= finishing_since_ + 1'000'000'000ull * uint64_t(escapes + 1)) {
                keyboard().push(bios_keys::ESC);
                ++escapes;
            }
            return;
        }
        if (!editor.lag_tracking) return;
        // Characters of the test text heard so far (the count covers the preamble first).
        if (typed < morse_sender.sent_count && typed < sent_text.sent_length + 1 && text_started()) {
            char c = sent_text.text[typed];
            keyboard().push(uint16_t(uint8_t(c)));
            ++typed;
            next_key_ = now + kKeyEveryNs;
        }
    }

private:
    bool text_started() {
        int16_t count = morse_sender.sent_count;
        if (!started_ && count < last_count_) started_ = true;
        last_count_ = count;
        return started_;
    }
    uint64_t next_key_ = 0;
    uint64_t finishing_since_ = 0;
    int16_t last_count_ = 0;
    bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    std::string work = dir + "/morz-timed-test-bench";
    std::system(("rm -rf " + work + " && mkdir -p " + work).c_str());
    if (chdir(work.c_str()) != 0) return 1;
    std::string wav = work + "/test.wav";
    setenv("MORZ_AUDIO", ("wav:" + wav).c_str(), 1);

    double cpu0 = 0, cpu = 0, wall = 0;
    int typed = 0, text_length = 0;
    int16_t result = 0;
    char average[16] = {};
    {
        auto machine = std::make_unique<TypistMachine>(pc::HostMachine::config_from_env());
        trainer_fixture::bring_up(*machine);
        settings.speed = kSpeed;
        cpu0 = cpu_seconds();
        uint64_t t0 = machine->now_ns();
        result = run_timed_test();
        wall = double(machine->now_ns() - t0) / 1e9;
        cpu = cpu_seconds() - cpu0;
        typed = machine->typed;
        text_length = sent_text.sent_length + 1;
        if (typing_lag.lag_keystrokes)
            std::snprintf(average, sizeof average, "%d", int(typing_lag.lag_sum / typing_lag.lag_keystrokes));
        pc::install(nullptr);
    }  // the WAV file is finished here

    std::vector<float> left = pc::audio::read_wav_channel(wav.c_str(), 0);
    auto edges = pc::audio::find_keying_edges(left, pc::audio::SpeakerSource::kAmplitude, 40);
    // Tone and gap lengths in frames; a unit at the set speed is 6 ticks of 1/speed s.
    const double nominal_unit = 48000.0 * 6.0 / kSpeed;
    double frames = 0, units = 0;
    int elements = 0;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        double len = edges[i + 1].frame - edges[i].frame;
        double u = len / nominal_unit;
        double whole = std::round(u);
        // Tones of 1 or 3 units; silences of 1 unit (inside a character) only.
        bool tone = edges[i].down;
        if (!(tone ? (whole == 1 || whole == 3) : whole == 1) || std::fabs(u - whole) > 0.2) continue;
        frames += len;
        units += whole;
        ++elements;
    }
    double unit_s = units > 0 ? frames / units / 48000.0 : 0;
    double measured = unit_s > 0 ? 6.0 / unit_s : 0;
    double off = (measured / kSpeed - 1) * 100;
    bool ok = result == 1 && elements > 1000 && std::fabs(off) <= 0.1;
    std::printf("timed test at %d cpm: %d characters sent, %d typed (one per %.0f ms), average lag A%s, result %d\n",
                kSpeed, text_length, typed, kKeyEveryNs / 1e6, average[0] ? average : "---", result);
    std::printf("CPU %.2f s in %.1f s of running (%.1f %%)\n", cpu, wall, wall > 0 ? cpu / wall * 100 : 0);
    std::printf("speed from the WAV: %.2f cpm (%+.3f %%) over %d elements and gaps; %s\n", measured, off, elements,
                ok ? "within 0.1 %" : "BOUND NOT MET");
    return ok ? 0 : 1;
}
