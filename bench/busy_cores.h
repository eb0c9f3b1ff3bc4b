// Keeps every core busy while it lives: one spinning process of normal priority per core,
// started by the constructor and ended by the destructor. For the benchmarks' --busy flag.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

class BusyCores {
public:
    explicit BusyCores(bool on) {
        if (!on) return;
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        for (long i = 0; i < n; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                for (;;) asm volatile("");
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyCores() {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    size_t count() const { return pids_.size(); }

    // Takes "--busy" out of the arguments; true when it was there.
    static bool flag(int& argc, char** argv) {
        bool found = false;
        int out = 1;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--busy") == 0) {
                found = true;
            } else {
                argv[out++] = argv[i];
            }
        }
        argc = out;
        return found;
    }

private:
    std::vector<pid_t> pids_;
};
