// The process entry: builds the real machine and runs the trainer on it.
#include "pc/host/host_machine.h"

int trainer_main(int argc, char** argv);

int main(int argc, char** argv) {
    pc::HostMachine machine(pc::HostMachine::config_from_env());
    pc::install(&machine);
    int status = trainer_main(argc, argv);
    machine.exit_program(status);
}
