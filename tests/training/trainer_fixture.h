// The trainer brought up to its main screen on a test machine without the start-up report:
// the document in an XMS line store, the windows and tables, the main screen, the editor
// started on an empty document named UNTITLED.TXT.
#pragma once
#include <cstdint>
#include <string>

#include "pc/test/test_machine.h"

namespace trainer_fixture {

void bring_up(pc::TestMachine& m, bool start_editor = true);
std::string screen_text(int16_t row, int16_t col, int16_t length);
uint8_t screen_attr(int16_t row, int16_t col);

}  // namespace trainer_fixture
