#include "src/sound/sound_board.h"

#include <cstring>
#include <iterator>

#include "pc/pc.h"
#include "src/shared/tick_clock.h"

SoundBoard sound_board;

namespace {
constexpr uint16_t PROBE_PORTS[] = {0x220, 0x240, 0x260, 0x280, 0x210, 0x230, 0x250};
constexpr const char* BLASTER_ITEMS[] = {"A220", "A240", "A260", "A280", "A210", "A230", "A250"};
constexpr uint32_t WAIT_50_MS = 119318;

void set_ports(uint16_t base) {
    sound_board.base_port = int16_t(base);
    sound_board.fm_port = int16_t(base + 8);
    sound_board.left_port = int16_t(base);
    sound_board.right_port = int16_t(base + 2);
    sound_board.mixer_port = int16_t(base + 4);
}

void stereo_test() {
    if (mixer_probe()) {
        sound_board.stereo = -1;
        sound_board.opl3 = (pc::inp(ADLIB_PORT) & 0x0F) == 0 ? -1 : 0;
        mixer_write(0x26, 0xFF);  // FM output, left and right, at full level
    } else {
        sound_board.stereo = 0;
        sound_board.fm_port = int16_t(ADLIB_PORT);
    }
}

int16_t report() {
    if (sound_board.stereo) {
        pc::con_printf("\nStereo Sound board (%s) found at address %x.\n", sound_board.opl3 ? "OPL3" : "OPL2",
                       unsigned(uint16_t(sound_board.base_port)));
    } else {
        pc::con_printf("\nMonoral Sound board found at address %x.\n", unsigned(uint16_t(sound_board.fm_port)));
    }
    return -1;
}
}  // namespace

// Through a wait of a millisecond or more (the DSP reset's) the processor rests, as through a
// tick's, and the counter is read only for its last steps. The pauses between register writes
// stay polled: an idle there would let the machine, while the sound device rests, sleep on to its
// next wake-up before the write that sounds the tone.
void pit_delay(uint32_t units) {
    bool rests = units >= uint32_t(PIT_STEP_RATE / 1000);  // units count mode 3's steps
    units /= uint32_t(tick_clock.timer_mode_factor);
    uint16_t prev = read_timer_count();
    uint32_t elapsed = 0;
    do {
        if (rests) idle_short_of_steps(int64_t(units - elapsed));
        uint16_t cur = read_timer_count();
        elapsed += uint16_t(cur - prev);
        prev = cur;
    } while (elapsed < units);
}

uint8_t mixer_read(uint8_t reg) {
    pc::outp(uint16_t(sound_board.mixer_port), reg);
    return pc::inp(uint16_t(sound_board.mixer_port + 1));
}

void mixer_write(uint8_t reg, uint8_t value) {
    pc::outp(uint16_t(sound_board.mixer_port), reg);
    pc::outp(uint16_t(sound_board.mixer_port + 1), value);
}

int16_t mixer_probe() {
    uint8_t m = mixer_read(0x04);
    uint8_t t = uint8_t(m ^ 0x20);
    mixer_write(0x04, t);
    if (mixer_read(0x04) != t) return 0;
    mixer_write(0x04, m);
    return -1;
}

int16_t dsp_reset_probe(uint16_t base) {
    pc::outp(uint16_t(base + 6), 0x01);
    pit_delay(WAIT_50_MS);
    pc::outp(uint16_t(base + 6), 0x00);
    for (int i = 0; i < 3; ++i) {
        if (pc::inp(uint16_t(base + 0x0A)) == 0xAA) return -1;
        pit_delay(WAIT_50_MS);
    }
    return 0;
}

int16_t sound_board_detect() {
    if (sound_board.forced_base_port != 0) {
        // A forced address is taken on trust.
        set_ports(sound_board.forced_base_port);
        if (sound_board.forced_base_port == ADLIB_PORT) {
            sound_board.stereo = 0;
            sound_board.fm_port = int16_t(ADLIB_PORT);
        } else {
            stereo_test();
        }
        return report();
    }
    if (const char* blaster = pc::env_get("BLASTER")) {
        for (size_t i = 0; i < std::size(BLASTER_ITEMS); ++i) {
            if (std::strstr(blaster, BLASTER_ITEMS[i]) == nullptr) continue;
            set_ports(PROBE_PORTS[i]);
            stereo_test();
            return report();
        }
    }
    for (uint16_t base : PROBE_PORTS) {
        if (!dsp_reset_probe(base)) continue;
        set_ports(base);
        stereo_test();
        return report();
    }
    pc::con_printf("\nCan't find Sound board.\n");
    return 0;
}
