/*
 * Each chunk first hands the queued writes that map before its horizon to the sources and the
 * stage, then renders the sources into one buffer, which the stage processes last.
 */
#include "pc/audio/renderer.h"

#include <algorithm>
#include <cmath>

#include "pc/audio/speaker_source.h"

namespace pc::audio {

Renderer::Renderer() { add_source(std::make_unique<SpeakerSource>()); }

void Renderer::add_source(std::unique_ptr<AudioSource> source) {
    // One horizon serves every source, so the longest lookahead wins.
    lookahead_ = std::max(lookahead_, source->lookahead_frames());
    sources_.push_back(std::move(source));
}

void Renderer::render(float* stereo, int n, const FrameMap& map) {
    std::fill(stereo, stereo + size_t(n) * kChannels, 0.0f);
    constexpr int kChunk = 1024;  // the sources' rings hold a few chunks ahead
    for (int done = 0; done < n;) {
        int m = std::min(kChunk, n - done);
        // With next_frame_ 1000, m 512 and lookahead 16, writes before frame 1528 go out now; one
        // at 1528 stays queued.
        double horizon = double(next_frame_ + m + lookahead_);
        while (const SoundEvent* e = queue_.peek()) {
            double frame = map.frame_at(e->t_ns);
            if (frame >= horizon) break;
            // A late write takes effect at the chunk's first frame, since earlier ones are already
            // rendered.
            frame = std::max(frame, double(next_frame_));
            for (auto& s : sources_)
                if (s->accepts(e->port)) s->write(e->port, e->value, frame);
            if (stage_) stage_->write(e->port, e->value, frame);
            queue_.pop();
        }
        for (auto& s : sources_) s->render(next_frame_, m, stereo + size_t(done) * kChannels);
        if (stage_) stage_->process(next_frame_, m, stereo + size_t(done) * kChannels);
        next_frame_ += m;
        done += m;
    }
}

bool Renderer::quiet() const {
    if (!queue_.empty()) return false;
    for (const auto& s : sources_)
        if (!s->silent()) return false;
    return true;
}

void to_s16(const float* in, int16_t* out, size_t samples) {
    for (size_t i = 0; i < samples; ++i) {
        float v = std::clamp(in[i], -1.0f, 1.0f);
        // Full scale is symmetric: -1 gives -32767, and the clamp keeps louder sums from
        // overflowing.
        out[i] = int16_t(std::lrint(v * 32767.0f));
    }
}

}  // namespace pc::audio
