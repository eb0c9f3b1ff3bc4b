// The sound through PipeWire's own API: the stream's process callback renders each block on
// PipeWire's real-time data thread, which the server wakes once a cycle. SDL's PipeWire driver
// runs its callback on a thread of its own beside that one, a second wake-up a block.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

#include "pc/audio/device_output.h"
#include "pc/audio/pipewire_stream.h"

namespace pc::audio {

namespace {

// How long the start waits for the server to answer, and for a new stream to run.
constexpr int kAnswerSeconds = 1;
constexpr int kStartSeconds = 2;

class PipewireOutput : public DeviceOutput {
public:
    using DeviceOutput::DeviceOutput;
    ~PipewireOutput() override {
        if (loop_) {
            pw_thread_loop_lock(loop_);
            if (stream_) pw_stream_destroy(stream_);
            stream_ = nullptr;
            if (core_) pw_core_disconnect(core_);
            pw_thread_loop_unlock(loop_);
            pw_thread_loop_stop(loop_);
            if (context_) pw_context_destroy(context_);
            pw_thread_loop_destroy(loop_);
        }
        if (initialised_) pw_deinit();
    }

    // Connects to the server and opens a stream, if the server has a sound output.
    bool open() {
        pw_init(nullptr, nullptr);
        initialised_ = true;
        loop_ = pw_thread_loop_new("morz-sound", nullptr);
        if (!loop_) return false;
        context_ = pw_context_new(pw_thread_loop_get_loop(loop_),
                                  pw_properties_new(PW_KEY_APP_NAME, "morz", nullptr), 0);
        if (!context_ || pw_thread_loop_start(loop_) < 0) return false;
        pw_thread_loop_lock(loop_);
        core_ = pw_context_connect(context_, nullptr, 0);
        bool sink = core_ && has_sink();
        pw_thread_loop_unlock(loop_);
        return sink && start();
    }
    std::string describe() const override { return "pipewire"; }

private:
    // Loop locked: whether the server lists an audio sink (PipeWire may run for video only).
    bool has_sink() {
        struct Ask {
            PipewireOutput* self;
            int seq = 0;
            bool done = false;
            bool sink = false;
        } ask{this};
        static const pw_registry_events registry_events = [] {
            pw_registry_events e{};
            e.version = PW_VERSION_REGISTRY_EVENTS;
            e.global = [](void* data, uint32_t, uint32_t, const char* type, uint32_t, const spa_dict* props) {
                auto* a = static_cast<Ask*>(data);
                const char* cls = props ? spa_dict_lookup(props, PW_KEY_MEDIA_CLASS) : nullptr;
                if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0 && cls && std::string_view(cls) == "Audio/Sink")
                    a->sink = true;
            };
            return e;
        }();
        static const pw_core_events core_events = [] {
            pw_core_events e{};
            e.version = PW_VERSION_CORE_EVENTS;
            e.done = [](void* data, uint32_t id, int seq) {
                auto* a = static_cast<Ask*>(data);
                if (id != PW_ID_CORE || seq != a->seq) return;
                a->done = true;
                pw_thread_loop_signal(a->self->loop_, false);
            };
            e.error = [](void* data, uint32_t id, int, int, const char*) {
                auto* a = static_cast<Ask*>(data);
                if (id != PW_ID_CORE) return;
                a->done = true;
                pw_thread_loop_signal(a->self->loop_, false);
            };
            return e;
        }();
        pw_registry* registry = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
        if (!registry) return false;
        spa_hook registry_hook{}, core_hook{};
        pw_registry_add_listener(registry, &registry_hook, &registry_events, &ask);
        pw_core_add_listener(core_, &core_hook, &core_events, &ask);
        ask.seq = pw_core_sync(core_, PW_ID_CORE, 0);
        while (!ask.done)
            if (pw_thread_loop_timed_wait(loop_, kAnswerSeconds) != 0) break;
        spa_hook_remove(&core_hook);
        spa_hook_remove(&registry_hook);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        return ask.sink;
    }

    std::string server_socket() const override { return pipewire_socket_path(); }

    bool open_device(int& block) override {
        static const pw_stream_events stream_events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.process = [](void* data) { static_cast<PipewireOutput*>(data)->process(); };
            e.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char*) {
                auto* self = static_cast<PipewireOutput*>(data);
                self->state_ = state;
                pw_thread_loop_signal(self->loop_, false);
            };
            return e;
        }();
        pw_thread_loop_lock(loop_);
        block = kDeviceBlockFrames;
        resting_.store(false);
        if (stream_) {
            // Resting, the stream stays linked but inactive: it runs again sooner than a new one
            // starts, so the first write after a rest is heard sooner.
            pw_stream_set_active(stream_, true);
            if (wait_streaming()) {
                pw_thread_loop_unlock(loop_);
                return true;
            }
            pw_stream_destroy(stream_);  // (the server went away, or dropped it)
            stream_ = nullptr;
        }
        stream_ = pw_stream_new(core_, "morz", pipewire_stream_properties("morz"));
        bool ok = stream_ != nullptr;
        if (ok) {
            state_ = PW_STREAM_STATE_CONNECTING;
            pw_stream_add_listener(stream_, &stream_hook_, &stream_events, this);
            uint8_t pod[1024];
            spa_pod_builder b = SPA_POD_BUILDER_INIT(pod, sizeof(pod));
            const spa_pod* params[1] = {pipewire_stream_format(b)};
            auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                         PW_STREAM_FLAG_RT_PROCESS);
            ok = pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) == 0;
            // Waits until the stream is linked and runs, as SDL's open does: the machine is held
            // meanwhile, so that a write that opened the device is still waiting, near the
            // machine's present, when the renders begin, and plays whole on its frame.
            ok = ok && wait_streaming();
            if (!ok) {
                pw_stream_destroy(stream_);
                stream_ = nullptr;
            }
        }
        pw_thread_loop_unlock(loop_);
        return ok;
    }
    // The stream stays, inactive: the graph no longer runs it. A cycle already under way renders
    // nothing more, and is over when this returns.
    void close_device() override {
        resting_.store(true);
        pw_thread_loop_lock(loop_);
        pw_stream_set_active(stream_, false);
        pw_thread_loop_unlock(loop_);
        pw_loop_invoke(pw_data_loop_get_loop(pw_context_get_data_loop(context_)),
                       [](spa_loop*, bool, uint32_t, const void*, size_t, void*) { return 0; }, 0, nullptr, 0,
                       true, nullptr);
    }
    // Loop locked: waits until the stream runs, or fails.
    bool wait_streaming() {
        while (state_ != PW_STREAM_STATE_STREAMING && state_ != PW_STREAM_STATE_ERROR)
            if (pw_thread_loop_timed_wait(loop_, kStartSeconds) != 0) break;
        return state_ == PW_STREAM_STATE_STREAMING;
    }

    // Data thread: fills the buffer the graph asks for this cycle.
    void process() {
        pipewire_fill_buffer(stream_, [this](float* stereo, int frames) {
            if (resting_.load())
                std::fill(stereo, stereo + frames * kChannels, 0.0f);
            else
                render_block(stereo, frames);
        });
    }

    bool initialised_ = false;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook stream_hook_{};
    pw_stream_state state_ = PW_STREAM_STATE_UNCONNECTED;
    std::atomic<bool> resting_{false};  // the stream is inactive: no render
};

}  // namespace

std::unique_ptr<AudioOutput> open_pipewire_output(Clock host_clock, const Setup& setup, Clock emulated_clock) {
    return open_device_output<PipewireOutput>(std::move(host_clock), setup, std::move(emulated_clock));
}

}  // namespace pc::audio
