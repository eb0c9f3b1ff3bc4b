#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "pc/audio/device_clock.h"

namespace {
using pc::audio::DeviceClock;
using pc::audio::FrameMap;

// A simulated device: it plays frames at its own rate (off by ppm from the emulated clock),
// asks for 256-frame blocks in bursts of up to +-5 ms, stalls for 2 s after its first block and
// then runs slow for a while.
struct Device {
    double ppm;
    double rate() const { return 48000e-9 * (1 + ppm * 1e-6); }  // frames per ns
    double play_origin_ns = 0;  // emulated time at which frame 0 is heard, moved by the stall
    double heard_at(double frame) const { return play_origin_ns + frame / rate(); }
};

struct Result {
    double min_latency_ms = 1e9, max_latency_ms = -1e9;
    double latency_at_1min_ms = 0, latency_at_end_ms = 0;
    double max_step_frames = 0;  // largest change of an event's frame between two blocks
    int late_blocks = 0;         // blocks rendered before all their writes could be queued
    uint64_t resyncs = 0;
    double rate_ppm = 0;
};

Result run(double ppm, double seconds, bool key_down_at_stall_end) {
    Device dev{ppm};
    DeviceClock clock;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> burst(-5e6, 5e6);
    std::uniform_int_distribution<int> burst_len(1, 8);
    Result r;
    int64_t frame = 0;
    double t_prev = 0, jitter = 0;
    int left_in_burst = 0;
    FrameMap prev_map;
    bool have_prev = false;
    const double buffer_ns = 256 / 48000e-9;  // the device plays a block after asking for it
    for (int k = 0;; ++k) {
        if (k == 1) dev.play_origin_ns += 2e9;  // the stall after the first callback
        // For four seconds after the stall the device plays 2500 ppm slow (its buffer fills).
        if (t_prev > 2e9 && t_prev < 6e9) dev.play_origin_ns += 256 / dev.rate() * 2500e-6;
        double due = dev.heard_at(double(frame)) - buffer_ns;
        if (left_in_burst-- <= 0) {
            jitter = burst(rng);
            left_in_burst = burst_len(rng);
        }
        double t = std::max(due + jitter, t_prev + 10e3);
        if (t < 0) t = 0;
        t_prev = t;
        if (t > seconds * 1e9) break;
        uint64_t t_ns = uint64_t(t);
        bool in_stall_recovery = t > 2.0e9 && t < 2.6e9;
        bool quiet = key_down_at_stall_end && in_stall_recovery ? false : (k / 20) % 3 != 0;
        FrameMap map = clock.update(t_ns, frame, quiet);
        // Every write stamped up to now must land at or after the block's end plus the lookahead.
        if (t > 2.6e9 && map.frame_at(t_ns) < double(frame + 256 + 26)) ++r.late_blocks;
        if (t > 30e9) {
            double lat = (dev.heard_at(map.frame_at(t_ns)) - t) / 1e6;
            r.min_latency_ms = std::min(r.min_latency_ms, lat);
            r.max_latency_ms = std::max(r.max_latency_ms, lat);
            if (r.latency_at_1min_ms == 0 && t > 60e9) r.latency_at_1min_ms = lat;
            r.latency_at_end_ms = lat;
            // How far the frame of the present instant moves from one block's mapping to the next.
            if (have_prev) {
                r.max_step_frames = std::max(r.max_step_frames, std::fabs(map.frame_at(t_ns) - prev_map.frame_at(t_ns)));
            }
            prev_map = map;
            have_prev = true;
        }
        frame += 256;
    }
    r.resyncs = clock.resyncs();
    r.rate_ppm = clock.rate_ppm();
    return r;
}
}  // namespace

TEST(DeviceClock, FollowsTheDeviceForAnHourThroughJitterAndTheStartStall) {
    for (double ppm : {0.0, 80.0, -300.0}) {
        SCOPED_TRACE(ppm);
        Result r = run(ppm, 3600, false);
        EXPECT_EQ(r.resyncs, 1u);  // the stall, and only the stall
        EXPECT_EQ(r.late_blocks, 0);
        EXPECT_NEAR(r.rate_ppm, ppm, 5);
        // Heard a fixed latency after the stamp: within the bound, no drift over the hour.
        EXPECT_LE(r.max_latency_ms, 30.0);
        EXPECT_NEAR(r.latency_at_end_ms, r.latency_at_1min_ms, 1.0);
        EXPECT_LE(r.max_latency_ms - r.min_latency_ms, 1.5);
        // Callback jitter never jumps an edge: the mapping moves by at most a frame per block
        // (plus the rate's own share).
        EXPECT_LE(r.max_step_frames, 1.5);
    }
}

TEST(DeviceClock, StallWaitsForTheKeyToBeUpButNotForever) {
    Result r = run(0, 60, true);
    EXPECT_EQ(r.resyncs, 1u);
    EXPECT_EQ(r.late_blocks, 0);
    EXPECT_LE(r.max_latency_ms, 30.0);
}
