#include "pc/audio/device_output.h"

#include <pthread.h>
#include <sched.h>

namespace pc::audio {

bool DeviceOutput::start() { return open_now(); }

bool DeviceOutput::open_now() {
    priority_set_ = false;  // a new device thread
    int block = kDeviceBlockFrames;
    open_ = open_device(block);
    if (open_) block_ = block > 0 ? block : kDeviceBlockFrames;
    return open_;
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
    closed();
    ++rests_;
    return true;
}

void DeviceOutput::closed() {
    pacer_.stop();
    rest_watch_.reset();
}

uint64_t DeviceOutput::lag_budget_ns(uint64_t host_ns) const {
    return open_ && pacer_.pacing(host_ns) ? uint64_t(3.0 * block_ * 1e9 / kSampleRate) : kRestingLagBudgetNs;
}

void DeviceOutput::raise_priority() {
    if (priority_set_) return;
    priority_set_ = true;
    sched_param p{};
    p.sched_priority = 10;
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
