// The renders of a device's output pace the machine's thread. Before each render the audio
// thread wakes the machine, which runs the program up to the present in one go and reports back;
// the render then holds every port write stamped up to its own time, and between renders the
// machine sleeps instead of waking on a grid of its own. So the machine wakes once a render
// (about 47 times a second), and the latency needs no room for writes that come late.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pc::audio {

class RenderPacer {
public:
    // A render waits this long at most for the machine (busy elsewhere, or not scheduled).
    static constexpr uint64_t kMaxWaitNs = 1000000;
    // Renders that stop for this long stop the pacing: the machine keeps time on its own again.
    static constexpr uint64_t kStaleNs = 100000000;

    // Audio thread: a render is due at host time host_ns. Wakes the machine and waits until it
    // has caught up with the present or is parked, at most kMaxWaitNs; not at all when the
    // machine has not slept for kStaleNs.
    void render_due(uint64_t host_ns);

    // Machine thread. Whether renders came lately (host_ns: the present).
    bool pacing(uint64_t host_ns) const;
    // The machine has run up to caught_up_ns (every write stamped before it is queued; the host
    // clock's origin): sleeps until a render is due after that time, or until CLOCK_MONOTONIC
    // reaches deadline_ns.
    void sleep_until(uint64_t caught_up_ns, uint64_t deadline_monotonic_ns);
    // Wakes the machine from its sleep (a key came).
    void wake();
    // From park() to unpark() the machine waits for something else (a key) and has nothing to
    // run: renders do not wait for it.
    void park();
    void unpark();

    uint64_t renders() const { return due_host_count_.load(std::memory_order_relaxed); }
    uint64_t waits_timed_out() const { return timed_out_.load(std::memory_order_relaxed); }

private:
    std::mutex mu_;
    std::condition_variable machine_cv_;
    std::condition_variable audio_cv_;
    uint64_t due_ns_ = 0;     // host time of the latest render asked for
    uint64_t caught_ns_ = 0;  // host time the machine has run up to
    bool woken_ = false;      // a key came
    bool parked_ = false;
    std::atomic<uint64_t> last_due_host_{0};
    std::atomic<uint64_t> due_host_count_{0};
    std::atomic<uint64_t> timed_out_{0};
};

}  // namespace pc::audio
