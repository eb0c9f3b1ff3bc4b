// What the fuzz targets share: one test machine for the whole run (its files in memory), a
// fresh start of the trainer's state for each input, and a check that aborts on failure.
#pragma once
#include <string>
#include <vector>

#include "pc/test/test_machine.h"

namespace fuzz {

// Aborts (libFuzzer reports the input) when a property does not hold.
void check(bool ok, const char* what);

// The machine, installed; made at the first call.
pc::TestMachine& machine();
// The program state of a fresh start with the document in the XMS store and, when asked for,
// the main screen drawn (the targets that need no screen run faster without); every file of
// the machine's directory removed (or, below, kept).
void fresh_start(bool draw_screen = false);
void fresh_start_keeping_files(bool draw_screen = false);
// Every name in the machine's directory, hidden ones too, sorted.
std::vector<std::string> directory_names();

}  // namespace fuzz
