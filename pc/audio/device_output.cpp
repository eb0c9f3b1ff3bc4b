#include "pc/audio/device_output.h"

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

void DeviceOutput::render_block(float* stereo, int frames) {
    uint64_t t = clock_();
    FrameMap map = pacer_.render_due(t, renderer_.next_frame(), frames, renderer_.lookahead(),
                                     renderer_.earliest_stamp(), emulated_ ? emulated_() : UINT64_MAX);
    renderer_.render(stereo, frames, map);
    rest_watch_.rendered(t, renderer_.quiet());
}

}  // namespace pc::audio
