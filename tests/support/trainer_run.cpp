#include "tests/support/trainer_run.h"

int trainer_main(int argc, char** argv);

int run_trainer(pc::TestMachine& m, const std::vector<std::string>& args) {
    pc::install(&m);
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
