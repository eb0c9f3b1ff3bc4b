#include "pc/audio/render_pacer.h"

#include <sched.h>

#include <algorithm>
#include <chrono>

namespace pc::audio {

uint64_t RenderPacer::reference(uint64_t host_ns) const {
    // Awaiting the first render, the reference stands at the machine's present for kStaleNs and
    // then runs on with the host.
    if (uint64_t a = awaiting_.load(std::memory_order_relaxed); a != 0)
        host_ns = host_ns < a + kStaleNs ? a : host_ns - kStaleNs;
    int64_t r = int64_t(host_ns) + offset_.load(std::memory_order_relaxed);
    return r > 0 ? uint64_t(r) : 0;
}

uint64_t RenderPacer::host_at(uint64_t ref_ns) const {
    int64_t h = int64_t(ref_ns) - offset_.load(std::memory_order_relaxed);
    if (uint64_t a = awaiting_.load(std::memory_order_relaxed); a != 0 && h > int64_t(a)) h += int64_t(kStaleNs);
    return h > 0 ? uint64_t(h) : 0;
}

uint64_t RenderPacer::paced_deadline(uint64_t ref_ns) const {
    uint64_t stale = last_host_.load(std::memory_order_acquire) + kStaleNs;
    uint64_t at = host_at(ref_ns);
    return at > stale ? at : stale;
}

bool RenderPacer::pacing(uint64_t host_ns) const {
    uint64_t last = last_host_.load(std::memory_order_acquire);
    return last != 0 && (host_ns < last || host_ns - last < kStaleNs);  // a render just after now counts
}

FrameMap RenderPacer::render_due(uint64_t host_ns, int64_t first_frame, int frames, int lookahead,
                                 uint64_t earliest_ns, uint64_t machine_ns) {
    renders_.fetch_add(1, std::memory_order_relaxed);
    render_cpu_.store(sched_getcpu(), std::memory_order_relaxed);
    double horizon = double(first_frame + frames + lookahead);  // this render takes writes before it
    if (!anchored_ || !pacing(host_ns)) {
        // Where the reference stands now lands at the horizon: what the machine writes from now
        // on plays from the next block. A write waiting from before (the device took its time to
        // open and start), or made at the machine's very present, moves the anchor back, up to
        // kHeldNs, and lands the start margin later still: it plays whole, and the machine, held
        // while the device opened, has time to make the writes that follow it before the render
        // that takes them.
        // (Where the machine stands, if it trails the reference: a machine that kept time with
        // its wake interval while no renders came writes next at its own present.)
        uint64_t base = std::min(reference(host_ns), machine_ns);
        double at = horizon;
        if (earliest_ns != UINT64_MAX && earliest_ns <= base) {
            uint64_t oldest = base > kHeldNs ? base - kHeldNs : 0;
            base = std::max(earliest_ns, oldest);
            at += start_margin_frames_.load(std::memory_order_relaxed);
        }
        map_.base_t_ns = base;
        map_.base_frame = at;
        map_.frames_per_ns = kSampleRate / 1e9;
        anchored_ = true;
        anchors_.fetch_add(1, std::memory_order_relaxed);
        rebases_.fetch_add(1, std::memory_order_relaxed);  // the reference now counts from base
    } else if (!parked_.load(std::memory_order_relaxed) && host_ns - slept_host_.load(std::memory_order_relaxed) < kStaleNs &&
               caught_.load(std::memory_order_relaxed) < map_.time_at(horizon)) {
        // (A machine that has not slept for long is busy with something that does not idle, as
        // a long load or save of a document can be, and writes no sound meanwhile.)
        late_.fetch_add(1, std::memory_order_relaxed);
    }
    // The machine may now run up to what the next render takes.
    uint64_t grant = map_.time_at(horizon + frames);
    bool due;
    {
        std::lock_guard<std::mutex> lock(mu_);
        awaiting_.store(0, std::memory_order_relaxed);
        offset_.store(int64_t(grant) - int64_t(host_ns), std::memory_order_relaxed);
        last_host_.store(host_ns == 0 ? 1 : host_ns, std::memory_order_release);
        rendered_ = true;
        grant_.store(grant, std::memory_order_relaxed);
        due = grant >= until_;
    }
    // Woken after the lock is released, the machine does not find it still held and block on it
    // a second time.
    if (due) machine_cv_.notify_one();
    return map_;
}

void RenderPacer::stop() {
    std::lock_guard<std::mutex> lock(mu_);
    last_host_.store(0, std::memory_order_release);
    awaiting_.store(0, std::memory_order_relaxed);
    anchored_ = false;
    rendered_ = false;
}

bool RenderPacer::await_first_render(uint64_t host_ns, uint64_t machine_ns) {
    std::lock_guard<std::mutex> lock(mu_);
    if (rendered_ || machine_ns == UINT64_MAX) return false;
    if (host_ns == 0) host_ns = 1;
    offset_.store(int64_t(machine_ns) - int64_t(host_ns), std::memory_order_relaxed);
    awaiting_.store(host_ns, std::memory_order_relaxed);
    last_host_.store(host_ns, std::memory_order_release);
    rebases_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool RenderPacer::sleep_until(uint64_t until_ns, uint64_t host_ns, uint64_t deadline_monotonic_ns) {
    std::unique_lock<std::mutex> lock(mu_);
    caught_.store(until_ns, std::memory_order_relaxed);
    slept_host_.store(host_ns, std::memory_order_relaxed);
    until_ = until_ns;
    auto deadline = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline_monotonic_ns));
    machine_cv_.wait_until(lock, deadline,
                           [&] { return grant_.load(std::memory_order_relaxed) >= until_ns || woken_; });
    bool woken = woken_;
    woken_ = false;
    return woken;
}

void RenderPacer::wake() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        woken_ = true;
    }
    machine_cv_.notify_one();
}

void RenderPacer::park() { parked_.store(true, std::memory_order_relaxed); }

void RenderPacer::unpark() { parked_.store(false, std::memory_order_relaxed); }

}  // namespace pc::audio
