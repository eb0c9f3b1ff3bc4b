// The real PC a program runs on: the host machine set up from the environment, with the
// terminal as its screen and keyboard, installed as the machine the services go to, and the
// guardian that puts the terminal back however the program ends.
#pragma once
#include "pc/host/guardian.h"
#include "pc/host/host_machine.h"
#include "pc/terminal/terminal.h"

namespace pc {

class HostPc {
public:
    HostPc();
    HostMachine& machine() { return machine_; }

private:
    // First: the guardian forks before the machine's threads start.
    struct Guardian {
        Guardian() { start_guardian(); }
    } guardian_;
    HostMachine machine_;
    Terminal terminal_;
};

}  // namespace pc
