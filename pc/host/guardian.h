// The guardian: when the program runs in a terminal, the process the user started forks and
// stays behind as a parent that only waits. Whichever way the program ends (a normal exit, a
// crash, SIGKILL), the guardian then puts the terminal back as the shell had it, when the
// program could not: its termios modes, and the sequences the program left for this (leave
// the alternate screen, modifyOtherKeys off, cursor shown). It ends with the program's exit
// status, or by the same signal.
#pragma once
#include <cstddef>

namespace pc {

// Forks the guardian when standard input and output are a terminal; returns in the program
// only. Call it before any thread starts. Without a terminal it does nothing.
void start_guardian();

// The program's side, async-signal-safe: what it would write to put the terminal back, and
// whether the terminal now needs it (the program has changed its modes and not yet restored
// them). Without a guardian these do nothing.
void guardian_set_restore_sequence(const char* seq, size_t n);
void guardian_set_pending(bool pending);

}  // namespace pc
