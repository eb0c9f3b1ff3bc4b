/*
 * Configures a machine with a chosen sound board, runs the program's detection and FM setup on it,
 * and turns the raw port log back into FM register writes. Detection works on the installed
 * machine, so fresh_program has to come before detect_and_init.
 */
#include "tests/sound/board_fixture.h"

#include "src/sound/fm_setup.h"
#include "src/sound/fm_tone.h"
#include "src/sound/sound_board.h"
#include "src/shared/settings.h"
#include "tests/support/trainer_fixture.h"

namespace board_fixture {

pc::MachineConfig with_board(pc::SoundCardKind kind, uint16_t base) {
    pc::MachineConfig c;
    c.sound_card.kind = kind;
    c.sound_card.base = base;
    return c;
}

void fresh_program(pc::TestMachine& m) { trainer_fixture::install(m); }

bool detect_and_init(pc::TestMachine& m) {
    (void)m;
    settings.sound_board_present = sound_board_detect();
    if (settings.sound_board_present) fm_init();
    return settings.sound_board_present != 0;
}

namespace {
// Accepts 388h and the ports 2x0h, 2x2h and 2x8h: 0x228 passes, 0x226 does not.
bool fm_address_port(uint16_t p) {
    return p == 0x388 || ((p & 0xF00) == 0x200 && ((p & 0x0F) == 0 || (p & 0x0F) == 2 || (p & 0x0F) == 8));
}
}  // namespace

FmWrites fm_writes(const pc::TestMachine& m, size_t from) {
    FmWrites out;
    const auto& log = m.port_log;
    for (size_t i = from; i + 1 < log.size(); ++i) {
        if (!fm_address_port(log[i].port) || log[i + 1].port != log[i].port + 1) continue;
        out.push_back({log[i].port, log[i].value, log[i + 1].value, log[i].t_ns, log[i + 1].t_ns});
        // Steps over the data write as well, so it is not tried as the address of another pair.
        ++i;
    }
    return out;
}

// The times stay 0 because the comparison of two FmWrite values ignores them.
FmWrite w(uint16_t port, uint8_t reg, uint8_t value) { return {port, reg, value, 0, 0}; }

}  // namespace board_fixture
