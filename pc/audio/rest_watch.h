// When a device may rest: its renders have found nothing to sound, and no write has come, for a
// while. The audio thread reports each render, the machine's thread each write and asks.
#pragma once
#include <atomic>
#include <cstdint>

namespace pc::audio {

class RestWatch {
public:
    explicit RestWatch(uint64_t quiet_for_ns) : quiet_for_ns_(quiet_for_ns) {}

    // Audio thread: a render at host time host_ns found the output quiet or not.
    void rendered(uint64_t host_ns, bool quiet) {
        if (!quiet)
            since_.store(0, std::memory_order_relaxed);
        else if (since_.load(std::memory_order_relaxed) == 0)
            since_.store(host_ns == 0 ? 1 : host_ns, std::memory_order_relaxed);
    }
    // Machine thread: a write at host time host_ns.
    void written(uint64_t host_ns) { last_write_ns_ = host_ns; }
    // Machine thread: whether the quiet has lasted long enough at host time host_ns. A write that
    // came after the quiet began starts it again from the next quiet render.
    bool due(uint64_t host_ns) {
        uint64_t since = since_.load(std::memory_order_relaxed);
        if (since != 0 && since <= last_write_ns_) {
            since_.compare_exchange_strong(since, 0, std::memory_order_relaxed);
            return false;
        }
        return since != 0 && host_ns >= since + quiet_for_ns_;
    }
    // The device rested (or opened again): the quiet counts afresh.
    void reset() { since_.store(0, std::memory_order_relaxed); }

private:
    const uint64_t quiet_for_ns_;
    std::atomic<uint64_t> since_{0};  // host time since which the renders found it quiet, 0: not quiet
    uint64_t last_write_ns_ = 0;
};

}  // namespace pc::audio
