// The renders of a device's output pace the machine and are its clock. Each render of a block
// grants the machine the emulated time whose writes the next render takes, and the machine,
// woken by it, runs the program that far in one go while the block plays; so a render never
// waits for the machine, and the machine wakes once a render at most (about 94 times a second).
// Emulated time maps to the stream's frames at the nominal rate from the first render on: the
// emulated clock follows the device (its reference, below, is the device's time), whatever the
// device's rate against the host's clock, so every write lands on the frame of its stamp from
// the first edge. Between renders, and while none come (before the device starts, after it
// stopped, or while it rests), the reference runs on with the host clock from the latest grant;
// the first render after a pause anchors the frames again where the reference stands, or
// earlier for a write still waiting, so that it plays whole. A device that opens again before
// its first render sets the reference back to the machine's present meanwhile.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pc/audio/audio_format.h"

namespace pc::audio {

class RenderPacer {
public:
    // Renders that stop for this long stop the pacing: the reference follows the host again.
    static constexpr uint64_t kStaleNs = 50000000;
    // The longest a write waiting when the renders begin (again) is put back on the new frames
    // whole, and so the longest the machine then waits for the renders to pass it: what a
    // device takes to open. (A server that holds a new stream longer, as PulseAudio's null sink
    // does for up to 2 s when no other stream keeps it running, would keep the program from
    // reading keys that long; the writes older than this merge instead.)
    static constexpr uint64_t kHeldNs = 50000000;

    // Audio thread: a render is due at host time host_ns, of frames [first_frame, first_frame +
    // frames), taking every write that maps before first_frame + frames + lookahead. earliest_ns:
    // the stamp of the earliest write still waiting (UINT64_MAX for none); machine_ns: the
    // emulated clock's present (UINT64_MAX when unknown). Wakes the machine for the next
    // render's writes and returns the mapping for this one.
    FrameMap render_due(uint64_t host_ns, int64_t first_frame, int frames, int lookahead, uint64_t earliest_ns,
                        uint64_t machine_ns = UINT64_MAX);
    // The device has stopped (closed): the next render anchors afresh.
    void stop();
    // Machine thread, the device just opened at host time host_ns with the machine at machine_ns
    // (it writes nothing meanwhile): unless a render has come since the stop, the machine waits
    // up to kStaleNs for the first one, the reference standing at the machine's present until it
    // comes (a stream may take 40 ms and more to begin). Else a machine behind its reference (it
    // woke seldom while the device rested, and was held while it opened) would make the writes
    // of its lag at once, each then heard that much later than it was made. True if it waits.
    bool await_first_render(uint64_t host_ns, uint64_t machine_ns);
    // Frames by which a write already waiting when the renders begin lands beyond the first
    // render's horizon: room for the renders that a new stream asks for at once, and for those
    // that passed while the machine was held in the open.
    void set_start_margin(int frames) { start_margin_frames_.store(frames, std::memory_order_relaxed); }

    // Any thread: the reference at host time host_ns: the time granted by the latest render and
    // the host's time since it. A render that comes late sets it back a little, and the emulated
    // clock, which never goes back, then waits for it; so it keeps the device's pace.
    uint64_t reference(uint64_t host_ns) const;
    // The host time at which the reference reaches ref_ns if no render comes.
    uint64_t host_at(uint64_t ref_ns) const;
    // How long a machine paced by the renders waits for one that grants ref_ns: until the
    // renders go stale, or the reference reaches it on the host's time if that is later.
    uint64_t paced_deadline(uint64_t ref_ns) const;
    // Whether renders came lately.
    bool pacing(uint64_t host_ns) const;

    // Machine thread, at host time host_ns: every write stamped before until_ns is queued; sleeps
    // until a render grants as far, a key wakes it (then true), or CLOCK_MONOTONIC reaches
    // deadline_ns.
    bool sleep_until(uint64_t until_ns, uint64_t host_ns, uint64_t deadline_monotonic_ns);
    // Wakes the machine from its sleep (a key came).
    void wake();
    // From park() to unpark() the machine waits for something else (a key) and writes nothing.
    void park();
    void unpark();

    uint64_t renders() const { return renders_.load(std::memory_order_relaxed); }
    // The processor the latest render ran on (-1: none yet, or unknown).
    int render_cpu() const { return render_cpu_.load(std::memory_order_relaxed); }
    // Renders that found the machine behind: it had not queued all their writes.
    uint64_t late_renders() const { return late_.load(std::memory_order_relaxed); }
    uint64_t anchors() const { return anchors_.load(std::memory_order_relaxed); }
    // Times the reference was set afresh, perhaps back: by await_first_render() to the machine's
    // present, or by an anchor to where the frames begin. The machine's clock then forgives the
    // lag it counted against the reference before.
    uint64_t rebases() const { return rebases_.load(std::memory_order_relaxed); }

private:
    static uint64_t frames_ns(double frames) { return uint64_t(frames * 1e9 / kSampleRate + 0.5); }

    std::mutex mu_;
    std::condition_variable machine_cv_;
    uint64_t until_ = 0;     // the machine sleeps until a grant reaches this
    bool woken_ = false;     // a key came
    // Written by the audio thread; read by any. The reference is the host's time plus offset_.
    std::atomic<int64_t> offset_{0};
    std::atomic<uint64_t> last_host_{0};  // host time of the latest render, 0: none since the stop
    std::atomic<uint64_t> grant_{0};
    std::atomic<uint64_t> caught_{0};     // the machine has queued every write stamped before this
    std::atomic<uint64_t> slept_host_{0}; // host time the machine last went to sleep
    std::atomic<bool> parked_{false};
    FrameMap map_;
    bool anchored_ = false;
    bool rendered_ = false;  // (mu_) a render came since the stop
    std::atomic<int> start_margin_frames_{0};
    std::atomic<uint64_t> renders_{0};
    std::atomic<int> render_cpu_{-1};
    std::atomic<uint64_t> late_{0};
    std::atomic<uint64_t> anchors_{0};
    std::atomic<uint64_t> rebases_{0};
    std::atomic<uint64_t> awaiting_{0};  // host time of the await of a first render, 0: none
};

}  // namespace pc::audio
