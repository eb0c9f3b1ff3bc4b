// What the FM chip costs the audio thread: the FM source renders 20 seconds of stream in blocks
// of 1024 frames (the SDL callback's), for an OPL3, two OPL2 chips and one OPL2: never written
// (as with -BEEP), with every key off, with the Morse tone keyed, with the tone and both beat
// tones, and with the tone keyed as dots at 200 characters per minute (30 ms on, 30 ms off,
// each key written just before the block it falls in, as the renderer does). Prints the
// thread's CPU time per second of stream and its share of one core.
#include <cstdio>
#include <ctime>
#include <vector>

#include "pc/audio/fm_source.h"

namespace {
using pc::FmChips;
using pc::audio::FmSource;

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Channel c of one chip or array as the trainer sets it up: a sine at level 10, keyed or not.
void channel(FmSource& s, int bank, int c, bool opl3, bool keyed, double frame) {
    static const int first_op[] = {0x00, 0x01, 0x02};
    int op = first_op[c];
    auto reg = [&](int r, int v) { s.write(uint16_t(pc::kFmRegister | (bank << 8) | r), uint8_t(v), frame); };
    reg(0x20 + op, 0x21);
    reg(0x23 + op, 0xE1);
    reg(0x40 + op, 10);
    reg(0x43 + op, 0xFF);
    reg(0x60 + op, 0xD1);
    reg(0x63 + op, 0xD5);
    reg(0x80 + op, 0x0D);
    reg(0x83 + op, 0x0D);
    static const int outputs[] = {0x31, 0x11, 0x21};
    reg(0xC0 + c, opl3 ? outputs[c] : 0x01);
    reg(0xA0 + c, 0x0D);
    reg(0xB0 + c, keyed ? 0x36 - 2 * c : 0x16);
}

// dot_frames: the tone keyed on and off every dot_frames (0: as set up, never changed).
double cost_ms_per_second(FmChips chips, bool program, bool tone, bool beats, int dot_frames) {
    FmSource s(chips);
    bool opl3 = chips == FmChips::opl3;
    if (opl3 && program) s.write(uint16_t(pc::kFmRegister | 0x105), 0x01, 0);
    int banks = chips == FmChips::opl2 ? 1 : 2;
    for (int bank = 0; bank < banks && program; ++bank) {
        if (opl3 && bank == 1) break;  // the OPL3's channels 0 to 2 live in its first array
        channel(s, bank, 0, opl3, tone, 0);
        channel(s, bank, 1, opl3, beats, 0);
        channel(s, bank, 2, opl3, beats, 0);
    }
    constexpr int kSeconds = 20, kBlock = 1024;
    std::vector<float> out(2 * kBlock);
    double t0 = thread_cpu_seconds();
    int64_t next_key = dot_frames;
    bool keyed = tone;
    for (int64_t f = 0; f < int64_t(kSeconds) * 48000; f += kBlock) {
        for (; dot_frames > 0 && next_key < f + kBlock; next_key += dot_frames) {
            keyed = !keyed;
            s.write(uint16_t(pc::kFmRegister | 0xB0), keyed ? 0x36 : 0x16, double(next_key) + 0.37);
        }
        std::fill(out.begin(), out.end(), 0.0f);
        s.render(f, kBlock, out.data());
    }
    return (thread_cpu_seconds() - t0) * 1000.0 / kSeconds;
}
}  // namespace

int main() {
    struct Board {
        const char* name;
        FmChips chips;
    };
    const Board boards[] = {{"OPL3 (sb16)", FmChips::opl3}, {"two OPL2 (sbpro)", FmChips::dual_opl2},
                            {"OPL2 (sb, adlib)", FmChips::opl2}};
    std::printf("%-18s %-16s %10s %8s\n", "chips", "sounding", "ms_per_s", "core_%");
    for (const Board& b : boards) {
        const struct {
            const char* what;
            bool program, tone, beats;
            int dot_frames;
        } cases[] = {{"never written", false, false, false, 0},
                     {"nothing", true, false, false, 0},
                     {"tone", true, true, false, 0},
                     {"tone+beats", true, true, true, 0},
                     {"dots 200 cpm", true, false, false, 1440}};
        for (const auto& c : cases) {
            double ms = cost_ms_per_second(b.chips, c.program, c.tone, c.beats, c.dot_frames);
            std::printf("%-18s %-16s %10.2f %8.2f\n", b.name, c.what, ms, ms / 10.0);
        }
    }
    return 0;
}
