#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "pc/audio/device_clock.h"

namespace {
using pc::audio::DeviceClock;
using pc::audio::FrameMap;

constexpr int kLookahead = 26;
constexpr double kBandMs = DeviceClock::kBandFrames / 48.0;
// The most a write is heard after its stamp: the latency, the block the device buffers, the
// mapping's lead on the device and its band, and a millisecond of the smoothing's own lag.
double most_latency_ms(int block) {
    return double(pc::audio::latency_for_block(block)) / 1e6 + block / 48.0 + DeviceClock::kAheadFrames / 48.0 + kBandMs + 1;
}

// How the callbacks come: in random bursts of up to +-5 ms, or as PulseAudio asks for them, on
// the grid of its requests (every 6.25 ms) with a little wake-up jitter.
enum class Jitter { bursts, request_grid };

struct Case {
    double ppm;            // the device's rate off the emulated clock's
    Jitter jitter;
    bool slow_after_stall;  // the device plays 2500 ppm slow for 4 s after its start stall
    bool key_down_at_stall_end;
    double seconds;
    double stall_s = 2;  // the start stall after the first callback
    int block = 1024;    // frames a callback: 1024 through PulseAudio, 512 through PipeWire
};

// A simulated device: it plays frames at its own rate, asks for a block a block before it plays
// it, stalls after its first block.
struct Device {
    double ppm;
    double rate() const { return 48000e-9 * (1 + ppm * 1e-6); }  // frames per ns
    double play_origin_ns = 0;  // emulated time at which frame 0 is heard, moved by the stall
    double heard_at(double frame) const { return play_origin_ns + frame / rate(); }
};

struct Result {
    double min_latency_ms = 1e9, max_latency_ms = -1e9;
    double max_latency_from_stall_ms = -1e9;  // from the stall's end on
    double latency_at_1min_ms = 0, latency_at_end_ms = 0;
    double max_step_frames = 0;  // largest change of an event's frame between two blocks
    int late_blocks = 0;         // blocks rendered before all their writes could be queued
    double line_residual_frames = 0;  // the mapping against one straight line over a minute from 14.5 s
    uint64_t corrections = 0, corrections_in_last_half = 0;
    uint64_t resyncs = 0;
    double rate_ppm = 0;
};

Result run(const Case& c) {
    const int kBlock = c.block;
    Device dev{c.ppm};
    DeviceClock clock(pc::audio::latency_for_block(kBlock));
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> burst(-5e6, 5e6), wake(0, 0.3e6);
    std::uniform_int_distribution<int> burst_len(1, 8);
    constexpr double kGridNs = 6.25e6;
    Result r;
    int64_t frame = 0;
    double t_prev = 0, jitter = 0;
    int left_in_burst = 0;
    FrameMap prev_map;
    bool have_prev = false;
    uint64_t corrections_at_half = 0;
    std::vector<std::pair<double, double>> line;  // (s, frame of that instant) over that minute
    const double buffer_ns = kBlock / 48000e-9;
    for (int k = 0;; ++k) {
        if (k == 1) dev.play_origin_ns += c.stall_s * 1e9;
        if (c.slow_after_stall && t_prev > 2e9 && t_prev < 6e9) dev.play_origin_ns += kBlock / dev.rate() * 2500e-6;
        double due = dev.heard_at(double(frame)) - buffer_ns;
        double t = due;
        if (c.jitter == Jitter::bursts) {
            if (left_in_burst-- <= 0) {
                jitter = burst(rng);
                left_in_burst = burst_len(rng);
            }
            t = due + jitter;
        } else {
            t = std::ceil(due / kGridNs) * kGridNs + wake(rng);
        }
        t = std::max(t, t_prev + 10e3);
        if (t < 0) t = 0;
        t_prev = t;
        if (t > c.seconds * 1e9) break;
        uint64_t t_ns = uint64_t(t);
        bool in_stall_recovery = t > c.stall_s * 1e9 && t < c.stall_s * 1e9 + 0.6e9;
        bool quiet = c.key_down_at_stall_end && in_stall_recovery ? false : (k / 20) % 3 != 0;
        FrameMap map = clock.update(t_ns, frame, quiet);
        // Every write stamped up to now must land at or after the block's end plus the lookahead.
        if (t > c.stall_s * 1e9 + 0.6e9 && map.frame_at(t_ns) < double(frame + kBlock + kLookahead)) ++r.late_blocks;
        if (k > 1) r.max_latency_from_stall_ms = std::max(r.max_latency_from_stall_ms, (dev.heard_at(map.frame_at(t_ns)) - t) / 1e6);
        if (t >= 14.5e9 && t < 74e9) line.push_back({t * 1e-9, map.frame_at(t_ns)});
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
        if (corrections_at_half == 0 && t > c.seconds * 0.5e9) corrections_at_half = clock.corrections() + 1;
        frame += kBlock;
    }
    double n = double(line.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (auto [x, y] : line) {
        y -= 48000 * x;
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), icpt = (sy - slope * sx) / n;
    for (auto [x, y] : line) r.line_residual_frames = std::max(r.line_residual_frames, std::fabs(y - 48000 * x - icpt - slope * x));
    r.corrections_in_last_half = clock.corrections() + 1 - corrections_at_half;
    r.corrections = clock.corrections();
    r.resyncs = clock.resyncs();
    r.rate_ppm = clock.rate_ppm();
    return r;
}
}  // namespace

TEST(DeviceClock, FollowsTheDeviceForAnHourThroughJitterAndTheStartStall) {
    for (int block : {1024, 512})
    for (double ppm : {0.0, 80.0, -300.0, 1000.0, -1000.0}) {
        SCOPED_TRACE(ppm);
        SCOPED_TRACE(block);
        const int kBlock = block;
        const double kMostLatencyMs = most_latency_ms(block);
        Result r = run({ppm, Jitter::bursts, true, false, 3600, 2, block});
        EXPECT_EQ(r.resyncs, 1u);  // the stall, and only the stall
        EXPECT_EQ(r.late_blocks, 0);
        EXPECT_NEAR(r.rate_ppm, ppm, 5);
        // Heard a fixed latency after the stamp: within the bound, no drift over the hour; it
        // moves only within the band, and the better the rate is known the more rarely.
        EXPECT_LE(r.max_latency_ms, kMostLatencyMs);
        EXPECT_NEAR(r.latency_at_end_ms, r.latency_at_1min_ms, kBandMs);
        EXPECT_LE(r.max_latency_ms - r.min_latency_ms, 2 * kBandMs + 1);
        EXPECT_LE(r.corrections, 4u);
        EXPECT_LE(r.corrections_in_last_half, 1u);
        // Callback jitter never jumps an edge: the mapping moves by at most a frame in 256
        // (plus the rate's own share).
        EXPECT_LE(r.max_step_frames, kBlock / 256 + 0.5);
    }
}

TEST(DeviceClock, IsOneStraightLineOnceLockedOnPulseAudiosRequestGrid) {
    for (double ppm : {0.0, 35.0, 800.0, 1000.0, -1000.0}) {
        SCOPED_TRACE(ppm);
        const double kMostLatencyMs = most_latency_ms(1024);
        Result r = run({ppm, Jitter::request_grid, false, false, 180});
        EXPECT_EQ(r.resyncs, 1u);
        EXPECT_EQ(r.late_blocks, 0);
        // Every write from the lock on (the 2 s start stall, then 12 s) lands within two frames
        // of one line through them all.
        EXPECT_LE(r.line_residual_frames, 2.0);
        EXPECT_LE(r.max_latency_ms, kMostLatencyMs);
    }
}

TEST(DeviceClock, StallWaitsForTheKeyToBeUpButNotForever) {
    Result r = run({0, Jitter::bursts, true, true, 60});
    EXPECT_EQ(r.resyncs, 1u);
    EXPECT_EQ(r.late_blocks, 0);
    EXPECT_LE(r.max_latency_ms, most_latency_ms(1024));
}

TEST(DeviceClock, StallStraightAfterOpeningResynchronisesAtOnceEvenWithTheKeyDown) {
    // PulseAudio can hold a new stream for most of a second: nothing known yet is worth keeping,
    // and waiting for the key would play everything that long late.
    Result r = run({0, Jitter::request_grid, false, true, 60, 0.85});
    EXPECT_EQ(r.resyncs, 1u);
    EXPECT_EQ(r.late_blocks, 0);
    EXPECT_LE(r.max_latency_from_stall_ms, most_latency_ms(1024));
}
