#include "pc/host/end_watch.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <csignal>
#include <thread>

#include "pc/host/host_machine.h"

namespace pc {

namespace {

constexpr int kGraceSeconds = 5;

sigset_t end_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGHUP, SIGTERM, SIGQUIT}) sigaddset(&set, sig);
    return set;
}

// The signal takes its course in this thread: the front end's handler, if any, puts the
// terminal back and passes it on to its default action.
[[noreturn]] void end_now(int sig) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    for (;;) pthread_kill(pthread_self(), sig);
}

void watch(HostMachine* machine) {
    pthread_setname_np(pthread_self(), "morz-signals");
    sigset_t set = end_signals();
    int sig = 0;
    while ((sig = sigwaitinfo(&set, nullptr)) < 0) {
    }
    if (!machine->has_end_hook()) end_now(sig);
    machine->request_end(sig);
    // The same signal again (a hang-up reaches the guardian too, which passes it on) changes
    // nothing; after the grace the program ends whatever it is doing.
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += kGraceSeconds;
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > end.tv_sec || (now.tv_sec == end.tv_sec && now.tv_nsec >= end.tv_nsec)) break;
        timespec left{end.tv_sec - now.tv_sec, end.tv_nsec - now.tv_nsec};
        if (left.tv_nsec < 0) {
            left.tv_sec -= 1;
            left.tv_nsec += 1000000000;
        }
        sigtimedwait(&set, nullptr, &left);
    }
    end_now(sig);
}

}  // namespace

void block_end_signals() {
    sigset_t set = end_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
}

void start_end_watch(HostMachine& machine) { std::thread(watch, &machine).detach(); }

}  // namespace pc
