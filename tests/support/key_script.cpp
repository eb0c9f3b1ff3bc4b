#include "tests/support/key_script.h"

#include <algorithm>

namespace trainer_fixture {

namespace {
// When the last scripted key is typed, on the machine keys were last typed on; a new machine
// starts from its own time.
uint64_t last_key_ns = 0;
const pc::TestMachine* keys_machine = nullptr;

uint64_t next_key_time(pc::TestMachine& m, uint64_t gap_ns) {
    if (keys_machine != &m) {
        keys_machine = &m;
        last_key_ns = 0;
    }
    last_key_ns = std::max(last_key_ns, m.now_ns()) + gap_ns;
    return last_key_ns;
}
}  // namespace

void press(pc::TestMachine& m, uint16_t key) {
    m.key_at(next_key_time(m, 1000000), key);
}

void type_from(pc::TestMachine& m, uint64_t t_ns) {
    next_key_time(m, 0);
    last_key_ns = std::max(last_key_ns, t_ns);
}

void press_together(pc::TestMachine& m, uint16_t key) { m.key_at(last_key_ns, key); }

void type(pc::TestMachine& m, std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) press(m, k);
}

void type_text(pc::TestMachine& m, const std::string& text) {
    for (char c : text) press(m, c == '\n' ? ENTER : uint16_t(uint8_t(c)));
}

void type_later(pc::TestMachine& m, const std::string& text) {
    for (char c : text) {
        m.key_at(next_key_time(m, 50000000), c == '\n' ? ENTER : c == '\x1b' ? ESC : uint16_t(uint8_t(c)));
    }
}

}  // namespace trainer_fixture
