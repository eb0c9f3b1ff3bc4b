#include "pc/host/host_pc.h"

namespace pc {

namespace {
// The screen gets the terminal's height at the start.
MachineConfig config_with_terminal_rows() {
    MachineConfig config = HostMachine::config_from_env();
    config.screen_rows = terminal_screen_rows();
    return config;
}
}  // namespace

// The machine is installed before the terminal starts: the terminal's threads use it.
HostPc::HostPc() : machine_(config_with_terminal_rows()), terminal_((install(&machine_), machine_)) {
    machine_.attach_terminal(&terminal_);
}

}  // namespace pc
