#include "pc/host/host_pc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/terminal/terminal.h"
#include "pc/window/window.h"

namespace pc {

ScreenKind screen_kind_from_env(const char* value) {
    if (value == nullptr || std::strcmp(value, "terminal") == 0) return ScreenKind::terminal;
    if (std::strcmp(value, "window") == 0) return ScreenKind::window;
    return ScreenKind::unknown;
}

int window_rows_from_env(const char* value) {
    if (value == nullptr) return 25;
    for (int rows : {25, 43, 50})
        if (std::strcmp(value, std::to_string(rows).c_str()) == 0) return rows;
    return 0;
}

namespace {

// The screen gets the terminal's height at the start, or the rows asked for the window.
MachineConfig config_for(ScreenKind kind) {
    MachineConfig config = HostMachine::config_from_env();
    config.screen_rows = kind == ScreenKind::window ? window_rows_from_env(std::getenv("MORZ_ROWS"))
                                                    : terminal_screen_rows();
    return config;
}

}  // namespace

// The machine is installed before the front end starts: its threads use it.
HostPc::HostPc() : machine_(config_for(screen_kind_from_env(std::getenv("MORZ_SCREEN")))) {
    install(&machine_);
    if (screen_kind_from_env(std::getenv("MORZ_SCREEN")) == ScreenKind::window) {
        front_end_ = std::make_unique<Window>(machine_);
    } else {
        front_end_ = std::make_unique<Terminal>(machine_);
    }
    machine_.attach_front_end(front_end_.get());
    start_end_watch(machine_);
}

}  // namespace pc
