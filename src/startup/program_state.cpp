#include "src/startup/program_state.h"

#include "src/morse/tick_clock.h"

// Each subsystem's program-wide state is a structure with its initial values; a fresh start
// assigns them all again (the test machine starts the program many times in one process).
void program_state_reset() {
    tick_clock = TickClock{};
}
