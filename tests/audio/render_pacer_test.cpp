// The renders pace the machine's thread: a render goes on only once the machine has run up to
// its time (or parks, or takes too long), and the machine sleeps until the next render.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pc/audio/render_pacer.h"

namespace {
using pc::audio::RenderPacer;
constexpr uint64_t kFarNs = UINT64_MAX / 2;  // a deadline never reached

TEST(RenderPacer, EachRenderHoldsWhatTheMachineRanBeforeIt) {
    RenderPacer pacer;
    std::atomic<uint64_t> present{0};  // the host clock, moved by the audio thread
    std::atomic<uint64_t> posted{0};   // the machine has written everything stamped up to this
    std::atomic<bool> stop{false};
    std::thread machine([&] {
        while (!stop) {
            uint64_t to = present.load();
            std::this_thread::sleep_for(std::chrono::microseconds(100));  // the program runs to it
            posted = to;
            pacer.sleep_until(to, kFarNs);
        }
    });
    // A render that waited in vain (the machine not scheduled within kMaxWaitNs on a loaded
    // host) goes on without; every other holds everything stamped up to its time.
    uint64_t held = 0;
    for (uint64_t t = 1; t <= 20; ++t) {
        present = t;
        uint64_t vain = pacer.waits_timed_out();
        pacer.render_due(t);
        if (pacer.waits_timed_out() != vain) continue;
        ++held;
        EXPECT_GE(posted.load(), t);
    }
    EXPECT_GT(held, 0u);
    stop = true;
    pacer.wake();
    machine.join();
}

TEST(RenderPacer, AParkedOrBusyMachineHoldsNoRenderLong) {
    RenderPacer pacer;
    pacer.park();  // waiting for a key
    pacer.render_due(10);
    EXPECT_EQ(pacer.waits_timed_out(), 0u);
    pacer.unpark();
    pacer.render_due(20);  // nobody runs the machine: the render goes on after kMaxWaitNs
    EXPECT_EQ(pacer.waits_timed_out(), 1u);
    // A machine that has not slept for long is busy with something else: no render waits for it.
    pacer.render_due(20 + RenderPacer::kStaleNs + 1);
    EXPECT_EQ(pacer.waits_timed_out(), 1u);
}

TEST(RenderPacer, PacesOnlyWhileRendersCome) {
    RenderPacer pacer;
    EXPECT_FALSE(pacer.pacing(0));
    pacer.park();
    pacer.render_due(1000);
    EXPECT_TRUE(pacer.pacing(1000 + RenderPacer::kStaleNs - 1));
    EXPECT_FALSE(pacer.pacing(1000 + RenderPacer::kStaleNs));
}

TEST(RenderPacer, AKeyWakesTheSleepingMachine) {
    RenderPacer pacer;
    std::atomic<bool> woke{false};
    std::thread machine([&] {
        pacer.sleep_until(0, kFarNs);
        woke = true;
    });
    while (!woke) {
        pacer.wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    machine.join();
    EXPECT_EQ(pacer.renders(), 0u);
}
}  // namespace
