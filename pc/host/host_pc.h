// The real PC a program runs on: the host machine set up from the environment, with its front
// end (the terminal, or a window of its own when MORZ_SCREEN=window) as its screen and
// keyboard, installed as the machine the services go to, and the guardian that puts the
// terminal back however the program ends.
#pragma once
#include <memory>

#include "pc/host/end_watch.h"
#include "pc/host/front_end.h"
#include "pc/host/guardian.h"
#include "pc/host/host_machine.h"

namespace pc {

class HostPc {
public:
    HostPc();
    HostMachine& machine() { return machine_; }

private:
    // First: the guardian forks before the machine's threads start, and they start with the
    // ending signals blocked.
    struct Guardian {
        Guardian() {
            start_guardian();
            block_end_signals();
        }
    } guardian_;
    HostMachine machine_;
    std::unique_ptr<FrontEnd> front_end_;
};

}  // namespace pc
