// The renders pace the machine and are its clock: every write lands on the frame of its stamp at
// the nominal rate from the first render, whatever the device's rate and jitter, and no write
// comes too late for the render that takes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "pc/audio/render_pacer.h"

namespace {
using pc::audio::FrameMap;
using pc::audio::RenderPacer;
constexpr uint64_t kFarNs = UINT64_MAX / 2;  // a deadline never reached
constexpr int kLookahead = 26;

// How the callbacks come: evenly, in random bursts of up to +-5 ms, or on PulseAudio's grid of
// requests (every 6.25 ms) with a little wake-up jitter.
enum class Jitter { none, bursts, request_grid };

struct Case {
    double ppm;  // the device's rate off the host clock's
    Jitter jitter;
    int block;
    bool key_wakes;  // the machine also runs between renders, as a key wakes it
};

struct Result {
    size_t writes = 0, late = 0;
    double worst_off_line = 0;      // frames: a write's frame against the nominal line from the first
    double worst_ahead_ms = 0;      // how far the machine stood past a render's grant
    double worst_behind_grant = 0;  // frames by which a render's horizon passed writes not yet made
};

// A device that asks for a block a block before it plays it; a machine that, woken by each render
// (and by keys in between), runs up to the reference and writes every 3.7 ms of emulated time.
Result run(const Case& c, double seconds) {
    RenderPacer pacer;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> burst(-5e6, 5e6), wake(0, 0.3e6), key(0, 1);
    std::uniform_int_distribution<int> burst_len(1, 8);
    const double rate = 48000e-9 * (1 + c.ppm * 1e-6);  // frames per host ns
    const double start_ns = 3e8;
    struct Write {
        uint64_t t;
    };
    std::vector<Write> writes;
    size_t first_open = 0;  // the writes before it are rendered
    uint64_t machine_t = 0, next_write = 0;
    double first_write_frame = NAN;
    uint64_t first_write_t = 0;
    Result r;
    auto run_machine = [&](uint64_t host) {
        uint64_t ref = pacer.reference(host);
        while (next_write <= ref) {
            writes.push_back({next_write});
            next_write += 3700000;
        }
        machine_t = std::max(machine_t, ref);
    };
    int64_t frame = 0;
    double prev = 0, jitter = 0;
    int left = 0;
    for (int k = 0;; ++k) {
        double due = start_ns + double(frame) / rate;
        double t = due;
        if (c.jitter == Jitter::bursts) {
            if (left-- <= 0) {
                jitter = burst(rng);
                left = burst_len(rng);
            }
            t += jitter;
        } else if (c.jitter == Jitter::request_grid) {
            t = std::ceil(due / 6.25e6) * 6.25e6 + wake(rng);
        }
        t = std::max(t, prev + 10e3);
        if (c.key_wakes && k > 0 && key(rng) < 0.3) run_machine(uint64_t(prev + (t - prev) * key(rng)));
        prev = t;
        if (t > seconds * 1e9) break;
        uint64_t h = uint64_t(t);
        if (k == 0) machine_t = next_write = pacer.reference(h);  // the start-up writes nothing
        uint64_t earliest = first_open < writes.size() ? writes[first_open].t : UINT64_MAX;
        pacer.sleep_until(machine_t, h, 0);  // reports where the machine stands; returns at once
        FrameMap map = pacer.render_due(h, frame, c.block, kLookahead, earliest);
        double horizon = double(frame + c.block + kLookahead);
        r.worst_ahead_ms = std::max(r.worst_ahead_ms, (double(machine_t) - double(pacer.reference(h))) / 1e6);
        for (; first_open < writes.size(); ++first_open) {
            const Write& w = writes[first_open];
            double f = map.frame_at(w.t);
            if (f >= horizon) break;
            ++r.writes;
            if (f < double(frame)) ++r.late;
            if (std::isnan(first_write_frame)) {
                first_write_frame = f;
                first_write_t = w.t;
            }
            double line = first_write_frame + double(w.t - first_write_t) * 48000e-9;
            r.worst_off_line = std::max(r.worst_off_line, std::fabs(f - line));
        }
        if (machine_t < map.time_at(horizon))
            r.worst_behind_grant = std::max(r.worst_behind_grant, horizon - map.frame_at(machine_t));
        run_machine(h);
        frame += c.block;
    }
    return r;
}

TEST(RenderPacer, EveryWriteOnItsFrameFromTheFirstWhateverTheDevicesRateAndJitter) {
    for (Jitter j : {Jitter::none, Jitter::bursts, Jitter::request_grid})
        for (int block : {512, 1024})
            for (double ppm : {0.0, 570.0, -1000.0, 1000.0})
                for (bool keys : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "jitter " << int(j) << " block " << block << " ppm " << ppm
                                                    << " keys " << keys);
                    Result r = run({ppm, j, block, keys}, 60);
                    EXPECT_GT(r.writes, 15000u);
                    EXPECT_EQ(r.late, 0u);
                    // On the nominal line from the first write: the double's rounding only.
                    EXPECT_LE(r.worst_off_line, 1e-3);
                    // The machine runs ahead of the device's time only by a render's lateness (the
                    // host's time it ran on since the grant before), never by a drift; and a
                    // render never takes writes the machine has not made yet.
                    EXPECT_LE(r.worst_ahead_ms, j == Jitter::none ? 0.01 : 11.0);
                    EXPECT_EQ(r.worst_behind_grant, 0.0);
                }
}

TEST(RenderPacer, TheReferenceRunsOnWithTheHostFromEachGrantAndThroughAPause) {
    RenderPacer pacer;
    const int kBlock = 512;
    EXPECT_FALSE(pacer.pacing(0));
    EXPECT_EQ(pacer.reference(1000), 1000u);  // no device yet: the host clock
    uint64_t h = 1000000000;
    FrameMap m = pacer.render_due(h, 0, kBlock, 0, UINT64_MAX);
    uint64_t grant = m.time_at(2 * kBlock);
    EXPECT_EQ(pacer.reference(h), grant);
    EXPECT_EQ(pacer.reference(h + 4000000), grant + 4000000);  // a key between renders
    EXPECT_EQ(pacer.host_at(grant + 4000000), h + 4000000);
    // The machine waits for the renders until they go stale, not for the host's time.
    EXPECT_EQ(pacer.paced_deadline(grant + 4000000), h + RenderPacer::kStaleNs);
    EXPECT_EQ(pacer.paced_deadline(grant + 90000000), h + 90000000);
    EXPECT_TRUE(pacer.pacing(h + RenderPacer::kStaleNs - 1));
    EXPECT_FALSE(pacer.pacing(h + RenderPacer::kStaleNs));
    // A late render sets the reference back to its grant: the device's pace.
    FrameMap m2 = pacer.render_due(h + 15000000, kBlock, kBlock, 0, UINT64_MAX);
    EXPECT_EQ(pacer.reference(h + 15000000), m2.time_at(3 * kBlock));
    EXPECT_LT(pacer.reference(h + 15000000), grant + 15000000);
    EXPECT_EQ(pacer.anchors(), 1u);
    // Stopped, it runs on with the host; the next render anchors afresh where it stands.
    pacer.stop();
    EXPECT_FALSE(pacer.pacing(h + 16000000));
    uint64_t at = pacer.reference(h + 500000000);
    FrameMap m3 = pacer.render_due(h + 500000000, 2 * kBlock, kBlock, 0, UINT64_MAX);
    EXPECT_EQ(pacer.anchors(), 2u);
    EXPECT_EQ(m3.base_t_ns, at);
    // A machine that kept time with its wake interval meanwhile trails the reference: its next
    // write, at its own present, lands at the horizon, not in frames already rendered.
    pacer.stop();
    uint64_t behind = pacer.reference(h + 900000000) - 20000000;
    FrameMap m4 = pacer.render_due(h + 900000000, 3 * kBlock, kBlock, 0, UINT64_MAX, behind);
    EXPECT_DOUBLE_EQ(m4.frame_at(behind), 4.0 * kBlock);
}

TEST(RenderPacer, AWriteMadeWhileTheDeviceStartsPlaysWholeOnTheLineThatFollows) {
    // The device rested; a tone is written and the device opens again, its first render 30 ms
    // later: the first edge lands at the next render's block, or a start margin further (the
    // machine, held while the device opened, has time to write what follows), the rest on its line.
    // The same when the device took 45 ms, the machine running on meanwhile.
    for (uint64_t held : {30000000ull, 45000000ull}) {
        for (int margin : {0, 512}) {
            SCOPED_TRACE(testing::Message() << "held " << held << " margin " << margin);
            RenderPacer pacer;
            pacer.set_start_margin(margin);
            uint64_t edge = pacer.reference(6000000000);
            uint64_t h = 6000000000 + held;
            FrameMap m = pacer.render_due(h, 96000, 512, 26, edge);
            EXPECT_GE(m.frame_at(edge), 96000.0 + 512 + 26 + margin);
            EXPECT_LT(m.frame_at(edge), 96000.0 + 512 + 26 + margin + 1.0);
            EXPECT_DOUBLE_EQ(m.frame_at(edge + 30000000) - m.frame_at(edge), 1440.0);
            // The grant: what the next render takes.
            EXPECT_EQ(pacer.reference(h), m.time_at(96000.0 + 2 * 512 + 26));
            // The machine, which ran on to the host's present, waits until the renders pass it.
            EXPECT_LT(pacer.reference(h), edge + held);
        }
    }
    // The same for a write made at the machine's very present, the machine held there.
    RenderPacer pacer;
    pacer.set_start_margin(512);
    uint64_t edge = pacer.reference(6000000000) - 20000000;
    FrameMap m = pacer.render_due(6030000000, 96000, 512, 26, edge, edge);
    EXPECT_DOUBLE_EQ(m.frame_at(edge), 96000.0 + 512 + 26 + 512);
}

TEST(RenderPacer, AMachineBehindWhenTheDeviceOpensAgainWaitsForTheFirstRenderNotForItsLag) {
    constexpr uint64_t kMs = 1000000, kBlockNs = 10666667;
    RenderPacer pacer;
    pacer.set_start_margin(512);
    pacer.render_due(1000 * kMs, 0, 512, 26, UINT64_MAX);
    pacer.stop();  // the device rests
    // It woke every 100 ms meanwhile, so it trails the reference; its write opens the device,
    // which takes 15 ms, the machine held.
    uint64_t h = 3500 * kMs;
    uint64_t machine = pacer.reference(h) - 90 * kMs;
    h += 15 * kMs;
    const uint64_t rebases = pacer.rebases();  // the first anchor's
    EXPECT_TRUE(pacer.await_first_render(h, machine));
    pacer.set_start_margin(0);  // in time for the renders from the first
    EXPECT_EQ(pacer.rebases(), rebases + 1);  // the machine's clock forgives its lag
    EXPECT_EQ(pacer.reference(h), machine);  // not 105 ms of writes at once
    EXPECT_EQ(pacer.reference(h + 2 * kMs), machine);  // nor those of the time the stream takes
    EXPECT_TRUE(pacer.pacing(h));
    EXPECT_EQ(pacer.paced_deadline(machine + 6 * kMs), h + RenderPacer::kStaleNs + 6 * kMs);
    // The first render plays the write at its horizon and grants a block past it, no more.
    FrameMap m = pacer.render_due(h + 3 * kMs, 96000, 512, 26, machine, machine + 2 * kMs);
    EXPECT_DOUBLE_EQ(m.frame_at(machine), 96000.0 + 512 + 26);
    EXPECT_LE(pacer.reference(h + 3 * kMs), machine + kBlockNs);
    EXPECT_EQ(pacer.rebases(), rebases + 2);
    // Renders that began before the open returned (SDL's) keep their reference; their anchor
    // alone set it afresh.
    uint64_t ref = pacer.reference(h + 4 * kMs);
    EXPECT_FALSE(pacer.await_first_render(h + 4 * kMs, machine));
    EXPECT_EQ(pacer.reference(h + 4 * kMs), ref);
    EXPECT_EQ(pacer.rebases(), rebases + 2);
    // Renders that do not come within kStaleNs: the reference runs on with the host from the
    // machine's present.
    pacer.stop();
    pacer.await_first_render(h + 900 * kMs, machine + 800 * kMs);
    EXPECT_EQ(pacer.reference(h + 940 * kMs), machine + 800 * kMs);
    EXPECT_FALSE(pacer.pacing(h + 900 * kMs + RenderPacer::kStaleNs));
    EXPECT_EQ(pacer.reference(h + 960 * kMs), machine + 810 * kMs);
    EXPECT_EQ(pacer.host_at(machine + 810 * kMs), h + 960 * kMs);
}

TEST(RenderPacer, AMachineBehindItsGrantIsCountedAndAKeyOrARenderWakesIt) {
    RenderPacer pacer;
    pacer.render_due(1000000000, 0, 512, 0, UINT64_MAX);
    pacer.render_due(1010666667, 512, 512, 0, UINT64_MAX);  // a machine busy since before the device
    EXPECT_EQ(pacer.late_renders(), 0u);                     // (starting up) writes nothing
    pacer.sleep_until(0, 1010666667, 0);  // it idles, but is not scheduled to run up to the grant
    pacer.render_due(1016000000, 1024, 512, 0, UINT64_MAX);
    EXPECT_EQ(pacer.late_renders(), 1u);
    pacer.park();  // waiting for a key, it has nothing to write
    pacer.render_due(1021333333, 1536, 512, 0, UINT64_MAX);
    EXPECT_EQ(pacer.late_renders(), 1u);
    pacer.unpark();

    std::atomic<int> woke{0};
    uint64_t until = pacer.reference(1021333333) + 15000000;  // beyond the next grant, not the one after
    bool by_render = true, by_key = false;
    std::thread machine([&] {
        by_render = pacer.sleep_until(until, 1021333333, kFarNs);
        woke = 1;
        by_key = pacer.sleep_until(kFarNs, 1042666667, kFarNs);
        woke = 2;
    });
    pacer.render_due(1032000000, 2048, 512, 0, UINT64_MAX);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(woke.load(), 0);
    pacer.render_due(1042666667, 2560, 512, 0, UINT64_MAX);
    while (woke.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (woke.load() < 2) {
        pacer.wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    machine.join();
    EXPECT_FALSE(by_render);  // the sleep tells a key from a grant
    EXPECT_TRUE(by_key);
}
}  // namespace
