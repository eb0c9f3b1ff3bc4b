// Loads every core until it is ended, for the measuring scripts: busy_load spin|memory (a
// spinning or a memory-streaming process per core, as the benchmarks' --busy and --memory).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "bench/busy_cores.h"

namespace {
volatile sig_atomic_t ending = 0;
void end(int) { ending = 1; }
}  // namespace

int main(int argc, char** argv) {
    BusyCores::Load load = argc == 2 && std::strcmp(argv[1], "memory") == 0 ? BusyCores::Load::memory
                           : argc == 2 && std::strcmp(argv[1], "spin") == 0 ? BusyCores::Load::spin
                                                                             : BusyCores::Load::none;
    if (load == BusyCores::Load::none) {
        std::fprintf(stderr, "usage: busy_load spin|memory\n");
        return 2;
    }
    signal(SIGTERM, end);
    signal(SIGINT, end);
    BusyCores busy(load);
    while (!ending) pause();
    return 0;
}
