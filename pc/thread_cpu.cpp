/*
 * Saves the affinity mask of the first thread to call remember_process_cpus and puts it back on
 * whichever thread asks later, so the saving must come before that thread is pinned.
 */
#include "pc/thread_cpu.h"

#include <pthread.h>
#include <sched.h>

#include <mutex>

namespace pc {

namespace {
std::once_flag remembered;
cpu_set_t process_cpus;
bool known = false;
}  // namespace

void remember_process_cpus() {
    std::call_once(remembered,
                   [] { known = pthread_getaffinity_np(pthread_self(), sizeof process_cpus, &process_cpus) == 0; });
}

bool keep_thread_to_cpu(int cpu) {
    if (cpu < 0 || cpu >= CPU_SETSIZE) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

void release_thread_cpus() {
    // With no mask saved the thread keeps its present processors.
    if (known) pthread_setaffinity_np(pthread_self(), sizeof process_cpus, &process_cpus);
}

}  // namespace pc
