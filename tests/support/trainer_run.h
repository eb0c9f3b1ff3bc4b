// Runs the whole trainer on a test machine, as a user would start it with these arguments.
#pragma once
#include <string>
#include <vector>

#include "pc/test/test_machine.h"

// Returns the exit status: the value trainer_main returned, or the one the program exited with;
// kStillRunning when the machine was stopped (time limit, or waiting for a key never typed).
constexpr int kStillRunning = -1000;
// With quit, the user opens the menu and quits (F1, F10) once start-up is over.
int run_trainer(pc::TestMachine& m, const std::vector<std::string>& args, bool quit = true);
