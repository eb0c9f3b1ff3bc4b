// The process entry: answers the long options, else builds the real PC and runs the trainer
// on it.
#include "pc/host/host_pc.h"
#include "pc/host/long_options.h"
#include "pc/host/morz_help.h"
#include "src/startup/banner.h"
#include "src/startup/trainer_main.h"

int main(int argc, char** argv) {
    const pc::ProgramTexts texts{kTitleLine, pc::kMorzUsageLine, pc::morz_help()};
    if (int status = pc::answer_long_option(argc, argv, texts); status >= 0) return status;
    pc::HostPc pc;
    int status = trainer_main(argc, argv);
    pc.machine().exit_program(status);
}
