// The sound through PulseAudio's own API: the stream's write callback renders each block on the
// client's mainloop thread. The stream asks the server for 32 ms in all (its buffer and the
// sink's, the server dividing them), refilled in half blocks, rendered in whole ones, with no
// prebuffer: it starts at once and does not stop to fill again after an underrun. (SDL's
// PulseAudio driver asks for one block in all, with a prebuffer: the server then wakes 1500
// times a second.)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "pc/audio/device_output.h"
#include "pc/audio/pulse_stream.h"

namespace pc::audio {

namespace {

// How long the start waits for the server to answer, and for a new stream to be ready.
constexpr auto kAnswer = std::chrono::seconds(1);
constexpr auto kStart = std::chrono::seconds(2);

class PulseOutput : public DeviceOutput {
public:
    using DeviceOutput::DeviceOutput;
    ~PulseOutput() override {
        if (!loop_) return;
        pa_threaded_mainloop_lock(loop_);
        drop_stream();
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    // Connects to the server (PULSE_SERVER, or the user's) and opens a stream.
    bool open() {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return false;
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "morz");
        if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(loop_) < 0)
            return false;
        bool ready = wait_for(kAnswer, [this] {
            pa_context_state_t s = pa_context_get_state(context_);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        });
        pa_threaded_mainloop_lock(loop_);
        ready = ready && pa_context_get_state(context_) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(loop_);
        return ready && start();
    }
    std::string describe() const override { return "pulseaudio"; }
    // The server's socket, as the context connected to it ("unix:" and a path); "" for another
    // kind of server (TCP).
    std::string server_socket() const override {
        pa_threaded_mainloop_lock(loop_);
        const char* server = context_ ? pa_context_get_server(context_) : nullptr;
        std::string path = server ? server : "";
        pa_threaded_mainloop_unlock(loop_);
        if (path.rfind("unix:", 0) == 0) path.erase(0, 5);
        return path.empty() || path[0] != '/' ? std::string() : path;
    }
    int64_t underruns() const override { return int64_t(underruns_.load(std::memory_order_relaxed)); }

private:
    // Polls done() with the loop locked, the lock let go between polls, until it holds or the
    // time is up: false if it did not come.
    template <class Done>
    bool wait_for(std::chrono::steady_clock::duration limit, Done done) {
        auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            pa_threaded_mainloop_lock(loop_);
            bool d = done();
            pa_threaded_mainloop_unlock(loop_);
            if (d) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool open_device(int& block) override {
        block = kDeviceBlockFrames;
        pa_sample_spec spec = pulse_stream_spec();
        pa_threaded_mainloop_lock(loop_);
        stream_ = pa_stream_new(context_, "morz", &spec, nullptr);
        bool ok = stream_ != nullptr;
        if (ok) {
            pa_stream_set_write_callback(stream_, &PulseOutput::on_write, this);
            pa_stream_set_underflow_callback(stream_, &PulseOutput::on_underflow, this);
            pa_buffer_attr attr = pulse_stream_attributes();
            ok = pa_stream_connect_playback(stream_, nullptr, &attr, kPulseStreamFlags, nullptr, nullptr) == 0;
        }
        pa_threaded_mainloop_unlock(loop_);
        // The machine is held until the stream is ready, as SDL's open holds it.
        ok = ok && wait_for(kStart, [this] {
                 pa_stream_state_t s = pa_stream_get_state(stream_);
                 return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
             });
        pa_threaded_mainloop_lock(loop_);
        ok = ok && pa_stream_get_state(stream_) == PA_STREAM_READY;
        if (!ok) drop_stream();
        pa_threaded_mainloop_unlock(loop_);
        return ok;
    }
    void close_device() override {
        pa_threaded_mainloop_lock(loop_);
        drop_stream();
        pa_threaded_mainloop_unlock(loop_);
    }
    // Loop locked: no callback of the stream comes after it.
    void drop_stream() {
        if (!stream_) return;
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    // Mainloop thread: the server asks for bytes; rendered a whole block at a time, and one block
    // a request at most, so that each render grants the machine as far as the next one takes,
    // and the next comes a request later (renders close together would find the machine behind:
    // a new stream asks for its whole buffer at once, and fills it over its first requests).
    static void on_write(pa_stream* s, size_t bytes, void* self_ptr) {
        auto* self = static_cast<PulseOutput*>(self_ptr);
        self->raise_priority();
        if (bytes >= kPulseBlockBytes) {
            size_t n = kPulseBlockBytes;
            void* data = nullptr;
            if (pa_stream_begin_write(s, &data, &n) < 0 || !data) return;
            if (n < kPulseBlockBytes) {
                pa_stream_cancel_write(s);
                data = nullptr;  // the server's buffer block is smaller: a block of our own
            }
            float* out = data ? static_cast<float*>(data) : self->block_;
            self->render_block(out, kDeviceBlockFrames);
            pa_stream_write(s, out, kPulseBlockBytes, nullptr, 0, PA_SEEK_RELATIVE);
        }
    }

    // Mainloop thread: the server found the stream's buffer empty when the sink needed frames.
    static void on_underflow(pa_stream*, void* self_ptr) {
        static_cast<PulseOutput*>(self_ptr)->underruns_.fetch_add(1, std::memory_order_relaxed);
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    float block_[kDeviceBlockFrames * kChannels] = {};
    std::atomic<uint64_t> underruns_{0};
};

}  // namespace

std::unique_ptr<AudioOutput> open_pulse_output(Clock host_clock, const Setup& setup, Clock emulated_clock) {
    return open_device_output<PulseOutput>(std::move(host_clock), setup, std::move(emulated_clock));
}

}  // namespace pc::audio
