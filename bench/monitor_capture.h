// Records the sound server's default source (the null sink's monitor in the measuring scripts)
// through SDL while a benchmark plays into the sink, each block of samples stamped with the host
// clock when it arrived: an edge found in the recording then has a host time, an upper bound on
// when it was heard (it arrived at most one capture block after the sink played it).
#pragma once
#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

class MonitorCapture {
public:
    // Frames a capture block: the bound's slack. 256 (5.3 ms) unless MORZ_BENCH_CAPTURE_FRAMES
    // says otherwise; a block shorter than the output's lowers the graph's period under PipeWire.
    static int block_frames() {
        const char* v = std::getenv("MORZ_BENCH_CAPTURE_FRAMES");
        int n = v ? std::atoi(v) : 0;
        return n >= 64 && n <= 4096 ? n : 256;
    }

    struct Block {
        uint64_t host_ns;  // CLOCK_MONOTONIC when it arrived
        size_t end;        // samples recorded up to and with it
    };

    ~MonitorCapture() { close(); }
    bool open() {
        // The sound output may be PipeWire's own, with SDL's audio never started. (Once started,
        // by the SDL output's SDL_AudioInit, starting it again would close the output.)
        if (SDL_GetCurrentAudioDriver() == nullptr) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
            started_audio_ = true;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = uint16_t(block_frames());
        want.callback = &MonitorCapture::callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (device_ == 0 || have.freq != 48000 || have.channels != 2 || have.format != AUDIO_F32SYS) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    void close() {
        if (device_) SDL_CloseAudioDevice(device_);
        device_ = 0;
        if (started_audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started_audio_ = false;
    }
    // After close(): the left channel and its blocks.
    std::vector<float> left;
    std::vector<Block> blocks;

    // The host time at which sample i arrived at the latest.
    uint64_t arrival_ns(double i) const {
        for (const Block& b : blocks)
            if (double(b.end) > i) return b.host_ns - uint64_t((double(b.end) - i) * 1e9 / 48000);
        return 0;
    }

private:
    static void callback(void* self_ptr, Uint8* stream, int len) {
        auto* self = static_cast<MonitorCapture*>(self_ptr);
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const float* f = reinterpret_cast<const float*>(stream);
        size_t frames = size_t(len) / (2 * sizeof(float));
        for (size_t i = 0; i < frames; ++i) self->left.push_back(f[2 * i]);
        self->blocks.push_back({uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec), self->left.size()});
    }
    SDL_AudioDeviceID device_ = 0;
    bool started_audio_ = false;
};
