// The bare streams' sound: a steady 700 Hz tone, the same on every channel.
#pragma once
#include <cmath>

#include "pc/audio/audio_format.h"

class BareTone {
public:
    // The next frames, interleaved.
    void fill(float* out, int frames) {
        const double step = 2 * M_PI * 700 / pc::audio::kSampleRate;
        for (int i = 0; i < frames; ++i) {
            float v = float(0.2 * std::sin(phase_));
            phase_ = std::fmod(phase_ + step, 2 * M_PI);
            for (int c = 0; c < pc::audio::kChannels; ++c) out[i * pc::audio::kChannels + c] = v;
        }
    }

private:
    double phase_ = 0;
};
