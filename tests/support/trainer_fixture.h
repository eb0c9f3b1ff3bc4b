// The trainer on a machine as the tests and benchmarks start it, without the start-up report:
// the machine installed with every program-wide value at its initial value, and on request the
// main screen as the main loop starts it (the document in an XMS line store, the windows and
// tables, the main screen, the editor started on an empty document named UNTITLED.TXT).
#pragma once
#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "pc/test/test_machine.h"

namespace trainer_fixture {

// Installs m and resets the program state.
void install(pc::Machine& m);
// install, then the main screen; the editor is started when start_editor is set.
void bring_up(pc::Machine& m, bool start_editor = true);
// The same on a test machine, which stops after an hour of its time.
inline void bring_up(pc::TestMachine& m, bool start_editor = true) {
    m.time_limit_ns = 3600ull * 1000000000u;
    bring_up(static_cast<pc::Machine&>(m), start_editor);
}

// Characters and attributes of the text screen.
std::string screen_text(int16_t row, int16_t col, int16_t length);
uint8_t screen_attr(int16_t row, int16_t col);
// Characters and attributes of a window's content plane.
std::string window_text(int16_t win, int16_t row, int16_t col, int16_t length);
uint8_t window_attr(int16_t win, int16_t row, int16_t col);

}  // namespace trainer_fixture
