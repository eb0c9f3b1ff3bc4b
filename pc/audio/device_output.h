// An output to a sound device whose callbacks render each block on the device's own thread, their
// frames mapped to the emulated clock by the RenderPacer, which the renders pace. After two seconds
// with nothing to sound the device is closed (a paused device goes on streaming silence, at the
// same cost to the sound server), and the next write opens it again. What opens and closes the
// device is the back end's (SDL, PipeWire, PulseAudio; PipeWire's stream is only made inactive,
// and runs again sooner than a new one); the rest is here, once.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/audio/audio_output.h"
#include "pc/audio/render_pacer.h"
#include "pc/audio/renderer.h"
#include "pc/audio/rest_watch.h"

namespace pc::audio {

// Blocks of 10.7 ms. Each block wakes the audio thread, the machine and the server, so longer
// blocks cost less, but a block is heard about one block after its render, and a write made
// while one block renders lands in the next: with 512 frames a write is heard within 40 ms of it.
constexpr int kDeviceBlockFrames = 512;
// The real-time priority (round robin) a device thread that does not set its own takes.
constexpr int kAudioThreadPriority = 10;

class DeviceOutput : public AudioOutput {
public:
    // Quiet this long, the device is closed until the next write. Longer than the longest quiet
    // within a sending (High Speed Morse's pause after each word, up to 1.4 s at 50; a word space
    // at 50, 1.1 s), so that the stream stays open through it: opening a stream again costs the
    // sound server more than keeping it.
    static constexpr uint64_t kRestAfterNs = 2000000000;

    DeviceOutput(Clock clock, Clock emulated) : clock_(std::move(clock)), emulated_(std::move(emulated)) {}

    void post(uint16_t port, uint8_t value, uint64_t t_ns) override;
    bool rest(uint64_t host_ns) override;
    uint64_t rests() const override { return rests_; }
    bool resting() const override { return !open_; }
    RenderPacer* pacer() override { return &pacer_; }
    void follow_server(uint64_t host_ns) override;
    // A machine behind its grant by more than a block writes too late for the render that takes
    // its writes; beyond three the lag is dropped. A resting device, or one whose renders have
    // not begun (again), takes nothing in time: its first render anchors on the writes waiting.
    uint64_t lag_budget_ns(uint64_t host_ns) const override;
    Renderer& renderer() { return renderer_; }

protected:
    // Opens the device and starts its renders, of about `block` frames each; false if it
    // cannot.
    virtual bool open_device(int& block) = 0;
    // Closes it again: no render runs after it returns.
    virtual void close_device() = 0;
    // The first open, at start: false when no device opens.
    bool start();
    // Device thread: renders the next frames into stereo (interleaved floats).
    void render_block(float* stereo, int frames);
    // The Unix socket the device's sound server listens on, once the device is open ("": none).
    virtual std::string server_socket() const { return {}; }
    // Device thread of a back end that does not set its priority itself: raises the thread to
    // real-time priority where the system allows it, once for each new device thread (a late
    // render is a dropout).
    void raise_priority();

private:
    static constexpr uint64_t kServerLookNs = 1000000000;

    bool open_now();
    void keep_to_server_cpu();

    Clock clock_;
    Clock emulated_;  // the machine's emulated clock, read where the renders anchor
    Renderer renderer_;
    RenderPacer pacer_;
    bool open_ = false;
    bool priority_set_ = false;
    int block_ = kDeviceBlockFrames;
    RestWatch rest_watch_{kRestAfterNs};
    uint64_t rests_ = 0;
    uint64_t reopen_failed_ns_ = 0;  // host time the device last failed to open again
    pid_t server_pid_ = 0;           // the sound server's process (0: not known yet, -1: none)
    uint64_t server_looked_ns_ = 0;  // host time its audio thread's processor was last looked up
    std::atomic<int> server_cpu_{-1};  // that processor (-1: none known)
};

// A back end's output with the sources that setup adds, opened; nullptr if it does not open.
template <class Output>
std::unique_ptr<AudioOutput> open_device_output(Clock host_clock, const Setup& setup, Clock emulated_clock) {
    auto out = std::make_unique<Output>(std::move(host_clock), std::move(emulated_clock));
    if (setup) setup(out->renderer());
    if (!out->open()) return nullptr;
    return out;
}

}  // namespace pc::audio
