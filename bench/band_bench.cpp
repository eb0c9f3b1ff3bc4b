// What the band conditions cost the audio thread: the trainer sends five-letter groups at 2000
// characters per minute on the FM board (an sb16, as by default) for 20 s on the test machine,
// and the renderer plays its writes in blocks of 1024 frames (the SDL callback's), each block's
// writes posted just before it, without a band and with each band below. Prints per band the
// thread's CPU time per second of stream (the least and the median of 7 runs), and what the
// band adds to the rendering without it, as a share of one core.
// Usage: band_bench            the table
//        band_bench VALUE      one rendering with MORZ_BAND=VALUE ("" for none), for
//                              valgrind --tool=callgrind to count its instructions
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "pc/audio/audio_format.h"
#include "pc/audio/fm_source.h"
#include "pc/audio/renderer.h"
#include "pc/band/band.h"
#include "pc/band/band_settings.h"
#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "src/morse/morse_sender.h"
#include "src/morse/morse_table.h"
#include "src/morse/tone.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"
#include "src/shared/tick_clock.h"
#include "src/sound/fm_setup.h"
#include "src/sound/sound_board.h"
#include "tests/support/trainer_fixture.h"

namespace {
constexpr int kSeconds = 20;
constexpr int kBlock = 1024;
constexpr int kRuns = 7;

struct Write {
    uint64_t t_ns;
    uint16_t port;
    uint8_t value;
};

class Recorder : public pc::TestMachine {
public:
    explicit Recorder(const pc::MachineConfig& c) : TestMachine(c) {}
    void sound_port_written(uint16_t port, uint8_t value, uint64_t t_ns) override { writes.push_back({t_ns, port, value}); }
    std::vector<Write> writes;
};

// The writes of 20 s of groups sent at 2000.
std::vector<Write> sending() {
    pc::MachineConfig config;
    config.sound_card.kind = pc::SoundCardKind::sb16;
    Recorder m(config);
    trainer_fixture::install(m);
    morse_table_build();
    line_store.document_lines = 1000;
    settings.sound_board_present = sound_board_detect();
    if (settings.sound_board_present) fm_init();
    tone_set_frequency(800);
    tick_set_speed(2000);
    const char* text = "MSTLA FYCTD TOCOV NUMPS CHGEE TXLBE FQOVH CRAKX OCKIU PBEKW ";
    while (m.now_ns() < uint64_t(kSeconds) * 1000000000u) {
        for (;;) {
            tick_start();
            int16_t done = send_step(text, -1, -1);
            tick_wait();
            if (done) break;
        }
    }
    pc::install(nullptr);
    return std::move(m.writes);
}

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The CPU milliseconds a second of stream takes with the band of value (nullptr: none).
double render_ms_per_second(const std::vector<Write>& writes, const char* value) {
    pc::audio::Renderer r;
    r.add_source(std::make_unique<pc::audio::FmSource>(pc::FmChips::opl3));
    if (value) {
        std::optional<pc::band::BandSettings> settings;
        std::string error;
        if (!pc::band::parse_band(value, settings, error)) {
            std::fprintf(stderr, "band_bench: %s\n", error.c_str());
            std::exit(2);
        }
        r.set_stage(pc::band::make_band(settings, "."));
    }
    pc::audio::FrameMap map;
    std::vector<float> out(2 * kBlock);
    size_t next = 0;
    double t0 = thread_cpu_seconds();
    for (int64_t f = 0; f < int64_t(kSeconds) * pc::audio::kSampleRate; f += kBlock) {
        while (next < writes.size() && map.frame_at(writes[next].t_ns) < double(f + 2 * kBlock)) {
            r.post(writes[next].port, writes[next].value, writes[next].t_ns);
            ++next;
        }
        r.render(out.data(), kBlock, map);
    }
    return (thread_cpu_seconds() - t0) * 1000.0 / kSeconds;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<Write> writes = sending();
    if (argc > 1) {
        std::printf("%.3f ms/s\n", render_ms_per_second(writes, *argv[1] ? argv[1] : nullptr));
        return 0;
    }
    const char* bands[] = {nullptr, "snr=6", "snr=6,qsb=0.3", "snr=3,qsb=0.2,qrn=2,qrm=2",
                           "snr=-10,bw=3000,qsb=flutter,qrn=20,qrm=4"};
    std::printf("%zu sound writes in %d s at 2000 characters per minute\n", writes.size(), kSeconds);
    std::printf("%-42s %10s %10s %12s\n", "MORZ_BAND", "least", "median", "band core_%");
    double none = 0;
    for (const char* b : bands) {
        std::vector<double> ms;
        for (int i = 0; i < kRuns; ++i) ms.push_back(render_ms_per_second(writes, b));
        std::sort(ms.begin(), ms.end());
        if (!b) none = ms[0];
        std::printf("%-42s %7.3f ms %7.3f ms %11.3f%%\n", b ? b : "(unset)", ms[0], ms[kRuns / 2],
                    b ? (ms[0] - none) / 10.0 : 0.0);
    }
    return 0;
}
