#include "src/startup/program_state.h"

#include "src/editor/editor_state.h"
#include "src/morse/tick_clock.h"
#include "src/screen/screen.h"
#include "src/startup/callsign_bank.h"
#include "src/startup/command_line.h"
#include "src/startup/line_store.h"
#include "src/startup/settings.h"
#include "src/training/random.h"

// Each subsystem's program-wide state is a structure with its initial values; a fresh start
// assigns them all again (the test machine starts the program many times in one process).
void program_state_reset() {
    tick_clock = TickClock{};
    settings_reset();
    command_line = CommandLine{};
    line_store_reset();
    callsign_bank = CallsignBank{};
    random_generator = RandomGenerator{};
    screen = ScreenGeometry{};
    editor = EditorState{};
}
