// The trainer as the main loop starts it, on a test machine: a fresh program state, the
// document in XMS, the windows and the main screen, and the editor started if asked.
#pragma once
#include "pc/test/test_machine.h"

void start_main_screen(pc::TestMachine& m, bool start_editor);
