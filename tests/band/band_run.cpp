/*
 * Plays a whole timed test on the simulated machine, keeps the timed port writes, and renders them
 * into WAV files that are then measured. Only a TestRun passes from playing to rendering, so one
 * run can be rendered under several bands and compared frame by frame. Spans are found in a
 * rendering without a band and then applied to the others of the same run. Playing goes through
 * the trainer's global settings and the installed machine, so runs must follow one another.
 */
#include "tests/band/band_run.h"

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "pc/audio/fm_source.h"
#include "pc/audio/keying_edges.h"
#include "pc/audio/renderer.h"
#include "pc/audio/wav_file.h"
#include "pc/band/band.h"
#include "pc/band/band_settings.h"
#include "src/shared/settings.h"
#include "src/training/timed_test.h"
#include "tests/sound/board_fixture.h"
#include "tests/support/fft.h"
#include "tests/support/trainer_fixture.h"
#include "tests/training/test_user.h"

namespace band_run {

namespace {
// A user who takes the test and keeps every sound write the machine makes.
class Listener : public test_user::User {
public:
    using User::User;
    // Writes are kept in the order they arrive, which render_wav relies on when it walks them
    // once, front to back.
    void sound_port_written(uint16_t port, uint8_t value, uint64_t t_ns) override {
        sound.push_back({t_ns, port, value});
    }
    std::vector<pc::audio::SoundEvent> sound;
};
}  // namespace

// The default block seed cuts each rendering of a run into the same blocks, so two of them can be
// subtracted sample by sample. Using a name again replaces the earlier file.
std::vector<float> rendered(const TestRun& run, const char* band_value, const TempDir& dir, const std::string& name) {
    render_wav(run, band_value, dir.path(), dir.file(name));
    return pc::audio::read_wav_channel(dir.file(name).c_str(), 0);
}

TestRun timed_test(int16_t speed, pc::SoundCardKind board) {
    TestRun run;
    run.board = board;
    Listener user(board_fixture::with_board(board));
    trainer_fixture::bring_up(user);
    if (board != pc::SoundCardKind::none) board_fixture::detect_and_init(user);
    settings.speed = speed;
    user.script = [](int, const std::string&) {
        test_user::Script s;
        s.finishing = {{test_user::ESC, 100}, {test_user::ESC, 200}};
        return s;
    };
    run_timed_test();
    user.settle();
    if (!user.tests.empty()) run.text = user.tests[0].text;
    run.sound = std::move(user.sound);
    run.end_ns = user.now_ns();
    // The user is a local object, so the machine is uninstalled before it goes out of scope.
    pc::install(nullptr);
    return run;
}

void render_wav(const TestRun& run, const char* band_value, const std::string& dir, const std::string& path,
                unsigned blocks_seed) {
    pc::audio::Renderer renderer;
    if (run.board != pc::SoundCardKind::none)
        renderer.add_source(std::make_unique<pc::audio::FmSource>(pc::fm_chips_of(run.board)));
    // A null value sets no stage at all, while an empty string still goes through parse_band and
    // make_band with settings left unset.
    if (band_value) {
        std::optional<pc::band::BandSettings> settings;
        std::string error;
        if (!pc::band::parse_band(band_value, settings, error)) std::abort();
        renderer.set_stage(pc::band::make_band(settings, dir));
    }
    pc::audio::FrameMap map;
    // One second more than the run, so that the last release and what the band adds after it are
    // in the file.
    int64_t end = int64_t(map.frame_at(run.end_ns)) + pc::audio::kSampleRate;
    pc::audio::WavFile wav;
    if (!wav.open(path)) std::abort();
    std::mt19937 blocks(blocks_seed);
    std::vector<float> floats(2 * 4096);
    std::vector<int16_t> shorts(2 * 4096);
    size_t next = 0;
    while (renderer.next_frame() < end) {
        // Between 1 and 4096 frames, which the stereo buffers of 2 * 4096 samples can hold; the
        // last block is cut to finish exactly at end.
        int n = int(std::min<int64_t>(1 + blocks() % 4096, end - renderer.next_frame()));
        // The writes the renderer must know for this block, and no more: as a device's would.
        double horizon = double(renderer.next_frame() + n + renderer.lookahead()) + 4800;
        // Stops at the first write beyond the horizon and resumes there for the next block, so
        // each write is posted once.
        while (next < run.sound.size() && map.frame_at(run.sound[next].t_ns) < horizon) {
            renderer.post(run.sound[next].port, run.sound[next].value, run.sound[next].t_ns);
            ++next;
        }
        renderer.render(floats.data(), n, map);
        pc::audio::to_s16(floats.data(), shorts.data(), size_t(n) * 2);
        wav.append(shorts.data(), size_t(n) * 2);
    }
    wav.close();
}

// Needs a rendering without noise: silences are found by exact zeros, and marks by closeness to
// the loudest envelope value.
Spans spans_of(const std::vector<float>& clean) {
    // The envelope: the largest magnitude within 2.5 ms either side (two periods of the
    // lowest pitch looked at).
    const int half = pc::audio::kSampleRate / 400;
    std::vector<float> env(clean.size());
    {
        std::vector<float> a(clean.size());
        for (size_t i = 0; i < clean.size(); ++i) a[i] = std::fabs(clean[i]);
        // A running maximum over a window of 2 * half + 1 frames, in two passes of blocks.
        size_t w = size_t(2 * half + 1), n = a.size();
        std::vector<float> left(n), right(n);
        // left holds the maximum from the block's start to i, right the one from i to the block's
        // end. A full window touches at most two blocks, so two lookups cover it: with w = 241 and
        // i = 220, right[100] covers 100 to 240 and left[340] covers 241 to 340.
        for (size_t i = 0; i < n; ++i) left[i] = (i % w == 0) ? a[i] : std::max(left[i - 1], a[i]);
        for (size_t i = n; i-- > 0;) right[i] = (i == n - 1 || (i + 1) % w == 0) ? a[i] : std::max(right[i + 1], a[i]);
        for (size_t i = 0; i < n; ++i) {
            size_t lo = i >= size_t(half) ? i - size_t(half) : 0, hi = std::min(n - 1, i + size_t(half));
            env[i] = std::max(right[lo], left[hi]);
        }
    }
    float top = 0;
    for (float e : env) top = std::max(top, e);
    Spans s;
    auto collect = [&](auto inside, std::vector<Span>& out) {
        int64_t start = -1;
        // Goes one step past the last frame, where nothing counts as inside, so that a stretch
        // reaching the end is closed too.
        for (size_t i = 0; i <= env.size(); ++i) {
            bool in = i < env.size() && inside(env[i]);
            if (in && start < 0) start = int64_t(i);
            if (!in && start >= 0) {
                out.push_back({start, int64_t(i)});
                start = -1;
            }
        }
    };
    collect([&](float e) { return e >= 0.97f * top; }, s.marks);
    collect([&](float e) { return e == 0.0f; }, s.silences);
    // A mark's envelope looks half a window ahead and behind: the steady part lies within.
    std::vector<Span> steady;
    // With half = 120, a mark from 1000 to 2000 becomes 1120 to 1880, and one of 240 frames or
    // fewer is dropped. Silences need no trimming, since a zero envelope already means zeros half
    // a window either side.
    for (const Span& m : s.marks)
        if (m.to - m.from > 2 * half) steady.push_back({m.from + half, m.to - half});
    s.marks = steady;
    return s;
}

// Frames after the last whole segment are left out: 40000 frames with n = 16384 give segments at
// 0, 8192 and 16384. Input shorter than n gives all zeros. The powers are not scaled for n or the
// window, so they serve for ratios.
std::vector<double> power_spectrum(const std::vector<float>& x, size_t n) {
    std::vector<double> power(n / 2 + 1, 0.0);
    std::vector<std::complex<double>> v(n);
    int segments = 0;
    for (size_t at = 0; at + n <= x.size(); at += n / 2, ++segments) {
        for (size_t i = 0; i < n; ++i) v[i] = (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n))) * x[at + i];
        fft(v);
        for (size_t k = 0; k <= n / 2; ++k) power[k] += std::norm(v[k]);
    }
    for (double& p : power) p /= std::max(segments, 1);
    return power;
}

TempDir::TempDir() {
    char buf[] = "/tmp/morz-band-XXXXXX";
    // mkdtemp writes the name into buf, so it must be a writable array. If it fails, the shared
    // /tmp is used, which the destructor must then leave alone.
    path_ = mkdtemp(buf) ? buf : "/tmp";
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace band_run
