#include "tests/support/trainer_run.h"

#include "src/startup/trainer_main.h"
#include "tests/support/bios_keys.h"

int run_trainer(pc::TestMachine& m, const std::vector<std::string>& args, bool quit) {
    pc::install(&m);
    if (quit) {
        // Start-up takes about three seconds: a second of timer calibration, two of pause, and
        // 1.4 more when the machine has no sound board to be found.
        m.key_at(m.now_ns() + 5'000'000'000, bios_keys::F1);
        m.key_at(m.now_ns() + 5'100'000'000, bios_keys::F10);
    }
    std::vector<std::string> storage{"MORZ"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    try {
        return trainer_main(int(storage.size()), argv.data());
    } catch (const pc::ProgramExit& e) {
        return e.status;
    } catch (const pc::MachineStopped&) {
        return kStillRunning;
    }
}
