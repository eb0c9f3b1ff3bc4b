// The process entry: builds the real machine and runs the trainer on it.
#include "pc/host/host_machine.h"
#include "pc/terminal/terminal.h"

int trainer_main(int argc, char** argv);

int main(int argc, char** argv) {
    pc::MachineConfig config = pc::HostMachine::config_from_env();
    config.screen_rows = pc::terminal_screen_rows();
    pc::HostMachine machine(config);
    pc::install(&machine);
    pc::Terminal terminal(machine);
    machine.attach_terminal(&terminal);
    int status = trainer_main(argc, argv);
    machine.exit_program(status);
}
