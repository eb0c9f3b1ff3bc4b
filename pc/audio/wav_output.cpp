// The sound into a WAV file: a thread renders the stream up to the emulated present every 20
// milliseconds, so the file grows in real time like a device's output, and its time is the
// emulated clock's: the host's hiccups that the machine forgives never reach it. A write that
// fails ends the rendering, and is told once.
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

#include "pc/audio/audio_output.h"
#include "pc/audio/renderer.h"
#include "pc/audio/wav_file.h"

namespace pc::audio {

namespace {
constexpr auto kPeriod = std::chrono::milliseconds(20);  // few wake-ups, still a live file
constexpr double kMarginFrames = 0.002 * kSampleRate;  // a write stamped just now may not be queued yet
constexpr double kTailFrames = 0.2 * kSampleRate;      // silence after the last sound at the end
constexpr uint64_t kLagBudgetNs = 250000000;

class WavOutput : public AudioOutput {
public:
    WavOutput(std::string path, Clock clock, Print print)
        : path_(std::move(path)), clock_(std::move(clock)), print_(std::move(print)) {}
    ~WavOutput() override {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        // The machine has stopped: everything it wrote is queued.
        pump(map_.frame_at(clock_()) + kTailFrames);
        wav_.close();
    }

    bool open() {
        if (!wav_.open(path_)) return false;
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "morz-wav");
            while (!stop_) {
                std::this_thread::sleep_for(kPeriod);
                pump(map_.frame_at(clock_()) - kMarginFrames - renderer_.lookahead());
            }
        });
        return true;
    }

    void post(uint16_t port, uint8_t value, uint64_t t_ns) override { renderer_.post(port, value, t_ns); }
    Renderer& renderer() { return renderer_; }
    std::string describe() const override { return "wav:" + path_; }
    // The file keeps the emulated clock, so no lag reaches its frames before their writes do;
    // beyond a quarter second the program catches up instead of rushing through the time lost.
    uint64_t lag_budget_ns(uint64_t) const override { return kLagBudgetNs; }

private:
    // Renders and writes every frame before end, until a write fails.
    void pump(double end) {
        constexpr int kBlock = 4096;
        while (wav_.is_open() && !wav_.failed() && double(renderer_.next_frame() + 1) <= end) {
            int n = int(std::min<double>(kBlock, end - double(renderer_.next_frame())));
            if (n <= 0) break;
            renderer_.render(floats_.data(), n, map_);
            to_s16(floats_.data(), shorts_.data(), size_t(n) * kChannels);
            if (!wav_.append(shorts_.data(), size_t(n) * kChannels) && print_) {
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%.1f", double(wav_.frames()) / kSampleRate);
                print_("The sound could not be written to " + path_ + " (" + std::strerror(wav_.error()) +
                       "): the file ends at " + seconds + " s.");
            }
        }
    }

    std::string path_;
    Clock clock_;
    Print print_;  // tells a failed write
    Renderer renderer_;
    FrameMap map_;  // the emulated clock itself keeps the file's time
    WavFile wav_;
    std::vector<float> floats_ = std::vector<float>(4096 * kChannels);
    std::vector<int16_t> shorts_ = std::vector<int16_t>(4096 * kChannels);
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
}  // namespace

std::unique_ptr<AudioOutput> open_wav_output(const std::string& path, Clock emulated_clock, const Setup& setup,
                                             Print print) {
    auto out = std::make_unique<WavOutput>(path, std::move(emulated_clock), std::move(print));
    if (setup) setup(out->renderer());
    if (!out->open()) return nullptr;
    return out;
}

}  // namespace pc::audio
