// The real PC a program runs on: the host machine set up from the environment, with the
// terminal as its screen and keyboard, installed as the machine the services go to.
#pragma once
#include "pc/host/host_machine.h"
#include "pc/terminal/terminal.h"

namespace pc {

class HostPc {
public:
    HostPc();
    HostMachine& machine() { return machine_; }

private:
    HostMachine machine_;
    Terminal terminal_;
};

}  // namespace pc
