#include "pc/host/guardian.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "pc/write_all.h"

namespace pc {

namespace {

// A page shared by the guardian and the program.
struct Shared {
    std::atomic<bool> pending;
    std::atomic<size_t> len;
    char seq[1024];
};

Shared* g_shared = nullptr;
pid_t g_child = -1;

void forward(int sig) {
    if (g_child > 0) kill(g_child, sig);
}


[[noreturn]] void guard(const termios* saved) {
    // A signal sent to the guardian goes on to the program, which decides about it.
    struct sigaction sa {};
    sa.sa_handler = forward;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &sa, nullptr);
    int status = 0;
    while (waitpid(g_child, &status, 0) < 0) {
        if (errno != EINTR) std::_Exit(1);
    }
    if (g_shared->pending.load()) {
        write_all(STDOUT_FILENO, g_shared->seq, std::min(g_shared->len.load(), sizeof g_shared->seq));
        if (saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, saved);
    }
    if (WIFEXITED(status)) std::_Exit(WEXITSTATUS(status));
    int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // the program's crash was its own; the guardian dumps no core
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    std::_Exit(128 + sig);
}

}  // namespace

void start_guardian() {
    if (g_shared != nullptr || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return;
    void* page = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return;
    g_shared = new (page) Shared{};
    termios saved{};
    bool have = tcgetattr(STDIN_FILENO, &saved) == 0;
    pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) return;  // no guardian; the program still restores what it can itself
    if (child > 0) {
        g_child = child;
        guard(have ? &saved : nullptr);
    }
    // The program: ends with its guardian (which only goes on a SIGKILL of its own).
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (getppid() != parent) raise(SIGHUP);
}

void guardian_set_restore_sequence(const char* seq, size_t n) {
    if (g_shared == nullptr) return;
    n = std::min(n, sizeof g_shared->seq);
    g_shared->len.store(0);
    std::memcpy(g_shared->seq, seq, n);
    g_shared->len.store(n);
}

void guardian_set_pending(bool pending) {
    if (g_shared != nullptr) g_shared->pending.store(pending);
}

}  // namespace pc
