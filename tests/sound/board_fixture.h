// A test machine with a sound board on its bus, the program state fresh, and the FM register
// writes read back from the port log as (address port, register, value) with their times.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "pc/test/test_machine.h"

namespace board_fixture {

struct FmWrite {
    uint16_t port;  // the address port
    uint8_t reg;
    uint8_t value;
    uint64_t t_address_ns;
    uint64_t t_data_ns;
    bool operator==(const FmWrite& o) const { return std::tie(port, reg, value) == std::tie(o.port, o.reg, o.value); }
};
using FmWrites = std::vector<FmWrite>;

pc::MachineConfig with_board(pc::SoundCardKind kind, uint16_t base = 0x220);

// Installs m and starts the program state afresh.
void fresh_program(pc::TestMachine& m);
// Detection and fm_init as start-up runs them; false when no board was taken into use.
bool detect_and_init(pc::TestMachine& m);

// The FM register writes among the port log's entries from index `from`: an address write
// followed by a write to the next port. Other writes are skipped.
FmWrites fm_writes(const pc::TestMachine& m, size_t from = 0);
FmWrite w(uint16_t port, uint8_t reg, uint8_t value);

}  // namespace board_fixture
