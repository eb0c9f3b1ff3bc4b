// Keys typed on a test machine as BIOS key words, each at its moment of the machine's time.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "pc/test/test_machine.h"
#include "tests/support/bios_keys.h"

namespace trainer_fixture {

using namespace bios_keys;

// Keys are typed 1 ms apart (the BIOS buffer holds only 15), in order.
void press(pc::TestMachine& m, uint16_t key);
// The next key is typed no earlier than t_ns (start-up of the whole program takes 3 s).
void type_from(pc::TestMachine& m, uint64_t t_ns);
// A key typed at the same moment as the one before it.
void press_together(pc::TestMachine& m, uint16_t key);
void type(pc::TestMachine& m, std::initializer_list<uint16_t> keys);
void type_text(pc::TestMachine& m, const std::string& text);
// Each character 50 ms after the one before, for prompts that first drop the keys waiting.
void type_later(pc::TestMachine& m, const std::string& text);

}  // namespace trainer_fixture
