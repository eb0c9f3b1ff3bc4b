// The PulseAudio benches' connection: a main loop and a context connected to the server (no
// autospawn), and one playback stream, all let go at the end.
#pragma once
#include <pulse/pulseaudio.h>

#include <cstdio>

class PulseClient {
public:
    explicit PulseClient(const char* name) {
        loop_ = pa_mainloop_new();
        context_ = loop_ ? pa_context_new(pa_mainloop_get_api(loop_), name) : nullptr;
        if (context_ && pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            pa_context_unref(context_);
            context_ = nullptr;
        }
    }
    ~PulseClient() {
        if (stream) {
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_) pa_mainloop_free(loop_);
    }
    PulseClient(const PulseClient&) = delete;
    PulseClient& operator=(const PulseClient&) = delete;

    bool connecting() const { return context_ != nullptr; }
    pa_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }
    // After a turn of the loop: false (with a message) once the server has gone; ready when the
    // context can make a stream.
    bool good(const char* who, bool& ready) const {
        pa_context_state_t state = pa_context_get_state(context_);
        if (!PA_CONTEXT_IS_GOOD(state)) {
            std::fprintf(stderr, "%s: the server went away\n", who);
            return false;
        }
        ready = state == PA_CONTEXT_READY;
        return true;
    }

    pa_stream* stream = nullptr;  // the playback stream, once made

private:
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};
