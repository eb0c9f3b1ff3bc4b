// The process entry: answers the long options, else builds the real PC and runs the trainer
// on it (from the desktop menu, in a directory and a window of its own).
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/host/desktop_start.h"
#include "pc/host/host_pc.h"
#include "pc/host/long_options.h"
#include "pc/host/morz_help.h"
#include "src/startup/banner.h"
#include "src/startup/trainer_main.h"

int main(int argc, char** argv) {
    // --desktop is taken out before anything else reads the line.
    bool desktop = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--desktop") == 0) desktop = true;
        else argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    const pc::ProgramTexts texts{kTitleLine, pc::kMorzUsageLine, pc::morz_help()};
    if (int status = pc::answer_long_option(argc, argv, texts); status >= 0) return status;
    if (std::string why; desktop && !pc::start_from_desktop(why)) {
        std::fprintf(stderr, "morz: %s\n", why.c_str());
        return 1;
    }
    pc::HostPc pc;
    int status = trainer_main(argc, argv);
    pc.machine().exit_program(status);
}
