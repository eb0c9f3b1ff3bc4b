#include "src/startup/program_state.h"

int trainer_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    program_state_reset();
    return 0;
}
