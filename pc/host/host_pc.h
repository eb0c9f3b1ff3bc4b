// The real PC a program runs on: the host machine set up from the environment, with its front
// end (the terminal, or a window of its own when MORZ_SCREEN=window) as its screen and
// keyboard, installed as the machine the services go to.
#pragma once
#include <memory>

#include "pc/host/front_end.h"
#include "pc/host/host_machine.h"

namespace pc {

class HostPc {
public:
    HostPc();
    HostMachine& machine() { return machine_; }

private:
    HostMachine machine_;
    std::unique_ptr<FrontEnd> front_end_;
};

}  // namespace pc
