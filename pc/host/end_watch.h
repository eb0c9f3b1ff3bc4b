// The signals that end the program from outside (SIGHUP: its terminal closed; SIGTERM, also
// what closing the window sends; SIGQUIT) are taken by a thread of their own, which asks the
// machine to end: the program keeps what it has not saved at its next wait for a key or idle,
// and then ends as the signal would. A program that does not come to that within a few seconds
// (or has set no hook yet) ends at once, its terminal put back by the front end's handlers.
// SIGXFSZ is ignored, so that a write past a file size limit fails as on a full disk instead of
// killing the program in the middle of a save.
#pragma once

namespace pc {

class HostMachine;

// In the process's first thread, before any other starts: they all inherit the blocked set.
void block_end_signals();
void start_end_watch(HostMachine& machine);

}  // namespace pc
