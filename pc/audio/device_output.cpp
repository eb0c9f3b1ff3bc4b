#include "pc/audio/device_output.h"

#include "pc/audio/server_thread.h"
#include "pc/thread_cpu.h"

#include <pthread.h>
#include <sched.h>

namespace pc::audio {

bool DeviceOutput::start() { return open_now(); }

bool DeviceOutput::open_now() {
    priority_set_ = false;  // a new device thread
    int block = kDeviceBlockFrames;
    // Some devices' renders begin before the open returns to the machine, held meanwhile (SDL's),
    // and through SDL's driver a new PulseAudio stream takes its first two blocks at once: a
    // write waiting when they begin goes a block further out, so that the writes after it still
    // come in time for the renders that take them (else they merge, a dot lost).
    pacer_.set_start_margin(block_);
    open_ = open_device(block);
    if (!open_) return false;
    block_ = block > 0 ? block : kDeviceBlockFrames;
    server_pid_ = 0;  // perhaps a server started anew
    pacer_.set_start_margin(block_);
    // Where they begin after it, the machine waits for the first, and is in time for the renders
    // from the first: no margin.
    if (pacer_.await_first_render(clock_(), emulated_ ? emulated_() : UINT64_MAX)) pacer_.set_start_margin(0);
    return true;
}

void DeviceOutput::post(uint16_t port, uint8_t value, uint64_t t_ns) {
    renderer_.post(port, value, t_ns);
    uint64_t now = clock_();
    rest_watch_.written(now);
    if (!open_ && (reopen_failed_ns_ == 0 || now - reopen_failed_ns_ > kRestAfterNs)) {
        // The sound comes back: the device opens, and its first render anchors the frames so
        // that this write still plays whole.
        reopen_failed_ns_ = open_now() ? 0 : (now == 0 ? 1 : now);
    }
}

bool DeviceOutput::rest(uint64_t host_ns) {
    // Closes the device once the renders have found nothing to sound, and no write waiting, for
    // kRestAfterNs since the latest write.
    if (!open_ || !rest_watch_.due(host_ns)) return false;
    close_device();
    open_ = false;
    pacer_.stop();  // the next render anchors afresh
    rest_watch_.reset();
    ++rests_;
    return true;
}

uint64_t DeviceOutput::lag_budget_ns(uint64_t host_ns) const {
    return open_ && pacer_.pacing(host_ns) ? uint64_t(3.0 * block_ * 1e9 / kSampleRate) : kRestingLagBudgetNs;
}

void DeviceOutput::raise_priority() {
    if (priority_set_) return;
    priority_set_ = true;
    sched_param p{};
    p.sched_priority = kAudioThreadPriority;
    pthread_setschedparam(pthread_self(), SCHED_RR, &p);
}

void DeviceOutput::follow_server(uint64_t host_ns) {
    if (!open_ || server_pid_ < 0 || (server_looked_ns_ != 0 && host_ns - server_looked_ns_ < kServerLookNs)) return;
    server_looked_ns_ = host_ns == 0 ? 1 : host_ns;
    if (server_pid_ == 0) {
        pid_t pid = socket_peer_pid(server_socket());
        server_pid_ = pid > 0 ? pid : -1;
    }
    server_cpu_.store(realtime_thread_cpu(server_pid_), std::memory_order_relaxed);
}

// The device thread keeps to the processor of the server's audio thread, which wakes it each
// block and waits for its frames (and the machine, woken by the render, keeps to the same one).
// Where that is not allowed, the device thread stops following it.
void DeviceOutput::keep_to_server_cpu() {
    thread_local int kept = -1;  // a new device thread starts anew
    int cpu = server_cpu_.load(std::memory_order_relaxed);
    if (cpu < 0 || cpu == kept || kept == -2) return;
    kept = keep_thread_to_cpu(cpu) ? cpu : -2;
}

void DeviceOutput::render_block(float* stereo, int frames) {
    keep_to_server_cpu();
    uint64_t t = clock_();
    FrameMap map = pacer_.render_due(t, renderer_.next_frame(), frames, renderer_.lookahead(),
                                     renderer_.earliest_stamp(), emulated_ ? emulated_() : UINT64_MAX);
    renderer_.render(stereo, frames, map);
    rest_watch_.rendered(t, renderer_.quiet());
}

}  // namespace pc::audio
