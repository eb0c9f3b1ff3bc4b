// A thread kept to one processor runs there only, and goes back to all the process's processors.
#include "pc/thread_cpu.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {

cpu_set_t thread_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    pthread_getaffinity_np(pthread_self(), sizeof set, &set);
    return set;
}

// Run in a thread of its own, so that the test runner's thread keeps its processors.
template <class F>
void in_thread(F f) {
    std::thread(f).join();
}

TEST(ThreadCpu, KeptToOneProcessorAndReleasedToAll) {
    pc::remember_process_cpus();
    in_thread([] {
        cpu_set_t all = thread_cpus();
        if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one processor only";
        int cpu = sched_getcpu();
        ASSERT_TRUE(pc::keep_thread_to_cpu(cpu));
        cpu_set_t one = thread_cpus();
        EXPECT_EQ(CPU_COUNT(&one), 1);
        EXPECT_TRUE(CPU_ISSET(cpu, &one));
        sched_yield();
        EXPECT_EQ(sched_getcpu(), cpu);
        pc::release_thread_cpus();
        cpu_set_t back = thread_cpus();
        EXPECT_TRUE(CPU_EQUAL(&back, &all));
    });
}

TEST(ThreadCpu, AProcessorNotAllowedLeavesTheThreadWhereItWas) {
    pc::remember_process_cpus();
    in_thread([] {
        cpu_set_t all = thread_cpus();
        int outside = 0;
        while (outside < CPU_SETSIZE && CPU_ISSET(outside, &all)) ++outside;
        for (int cpu : {-1, CPU_SETSIZE, outside}) {
            SCOPED_TRACE(cpu);
            if (cpu == outside && cpu == CPU_SETSIZE) continue;
            EXPECT_FALSE(pc::keep_thread_to_cpu(cpu));
            cpu_set_t now = thread_cpus();
            EXPECT_TRUE(CPU_EQUAL(&now, &all));
        }
    });
}

}  // namespace
