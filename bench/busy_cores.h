// Keeps every core busy while it lives: one process of normal priority per core, started by the
// constructor and ended by the destructor. For the benchmarks' --busy and --memory flags.
//   spin:   each spins on the processor alone;
//   memory: each streams through an array of its own far larger than the caches (64 MB, read and
//           written a cache line at a time), as compilers and large data sets load the memory bus
//           and evict everyone else's cache lines.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

class BusyCores {
public:
    enum class Load { none, spin, memory };
    static constexpr size_t kArrayBytes = 64u << 20;

    explicit BusyCores(Load load) {
        if (load == Load::none) return;
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        for (long i = 0; i < n; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                if (load == Load::memory) stream();
                for (;;) asm volatile("");
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    explicit BusyCores(bool on) : BusyCores(on ? Load::spin : Load::none) {}
    ~BusyCores() {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    size_t count() const { return pids_.size(); }

    // Takes "--busy" (spinners) or "--memory" (memory streamers) out of the arguments.
    static Load flag(int& argc, char** argv) {
        Load load = Load::none;
        int out = 1;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--busy") == 0) {
                load = Load::spin;
            } else if (std::strcmp(argv[i], "--memory") == 0) {
                load = Load::memory;
            } else {
                argv[out++] = argv[i];
            }
        }
        argc = out;
        return load;
    }
    static const char* name(Load load) {
        return load == Load::spin ? "spinning" : load == Load::memory ? "memory-streaming" : "no";
    }

private:
    [[noreturn]] static void stream() {
        std::vector<uint64_t> a(kArrayBytes / sizeof(uint64_t), 1);
        volatile uint64_t* p = a.data();
        for (uint64_t pass = 0;; ++pass)
            for (size_t i = 0; i < a.size(); i += 8) p[i] = p[i] + pass;
    }

    std::vector<pid_t> pids_;
};
