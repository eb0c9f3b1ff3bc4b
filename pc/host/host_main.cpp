// The process entry: builds the real PC and runs the trainer on it.
#include "pc/host/host_pc.h"
#include "src/startup/trainer_main.h"

int main(int argc, char** argv) {
    pc::HostPc pc;
    int status = trainer_main(argc, argv);
    pc.machine().exit_program(status);
}
