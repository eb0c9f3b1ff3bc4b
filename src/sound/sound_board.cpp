#include "src/sound/sound_board.h"

#include "src/shared/tick_clock.h"

SoundBoard sound_board;

void pit_delay(uint32_t units) {
    units /= uint32_t(tick_clock.timer_mode_factor);
    uint16_t prev = read_timer_count();
    uint32_t elapsed = 0;
    do {
        uint16_t cur = read_timer_count();
        elapsed += uint16_t(cur - prev);
        prev = cur;
    } while (elapsed < units);
}
