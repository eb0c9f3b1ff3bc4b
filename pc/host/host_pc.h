// The real PC a program runs on: the host machine set up from the environment, with its front
// end (the terminal, or a window of its own when MORZ_SCREEN=window) as its screen and
// keyboard, installed as the machine the services go to, and the guardian that puts the
// terminal back however the program ends. The environment is checked before any of them.
#pragma once
#include <memory>

#include "pc/host/end_watch.h"
#include "pc/host/environment.h"
#include "pc/host/front_end.h"
#include "pc/host/guardian.h"
#include "pc/host/host_machine.h"

namespace pc {

class HostPc {
public:
    HostPc();
    HostMachine& machine() { return machine_; }

private:
    // First of all: a value of a MORZ_ variable that cannot be taken ends the program here.
    struct EnvironmentChecked {
        EnvironmentChecked() { check_environment(); }
    } environment_checked_;
    // Then the guardian forks before the machine's threads start, and they start with the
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
