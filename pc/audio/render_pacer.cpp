#include "pc/audio/render_pacer.h"

#include <chrono>

namespace pc::audio {

void RenderPacer::render_due(uint64_t host_ns) {
    std::unique_lock<std::mutex> lock(mu_);
    if (host_ns > due_ns_) due_ns_ = host_ns;
    last_due_host_.store(host_ns == 0 ? 1 : host_ns, std::memory_order_relaxed);
    due_host_count_.fetch_add(1, std::memory_order_relaxed);
    // Nothing to wait for: the machine is parked, or has already run past this render, or has
    // not slept for a long while (it is starting, or busy with something that does not idle).
    if (parked_ || caught_ns_ >= host_ns || host_ns - caught_ns_ > kStaleNs) return;
    machine_cv_.notify_one();
    bool caught = audio_cv_.wait_for(lock, std::chrono::nanoseconds(kMaxWaitNs),
                                     [&] { return caught_ns_ >= host_ns || parked_; });
    if (!caught) timed_out_.fetch_add(1, std::memory_order_relaxed);
}

bool RenderPacer::pacing(uint64_t host_ns) const {
    uint64_t last = last_due_host_.load(std::memory_order_relaxed);
    return last != 0 && (host_ns < last || host_ns - last < kStaleNs);  // a render just after now counts
}

void RenderPacer::sleep_until(uint64_t caught_up_ns, uint64_t deadline_monotonic_ns) {
    std::unique_lock<std::mutex> lock(mu_);
    if (caught_up_ns > caught_ns_) caught_ns_ = caught_up_ns;
    audio_cv_.notify_one();
    auto deadline = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline_monotonic_ns));
    machine_cv_.wait_until(lock, deadline, [&] { return due_ns_ > caught_ns_ || woken_; });
    woken_ = false;
}

void RenderPacer::wake() {
    std::lock_guard<std::mutex> lock(mu_);
    woken_ = true;
    machine_cv_.notify_one();
}

void RenderPacer::park() {
    std::lock_guard<std::mutex> lock(mu_);
    parked_ = true;
    audio_cv_.notify_one();
}

void RenderPacer::unpark() {
    std::lock_guard<std::mutex> lock(mu_);
    parked_ = false;
}

}  // namespace pc::audio
