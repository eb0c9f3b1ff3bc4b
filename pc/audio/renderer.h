// Mixes the sound sources into one 48 kHz stereo stream. Port writes arrive stamped with the
// emulated clock through a lock-free queue; each takes effect at the frame its stamp maps to.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/audio/audio_format.h"
#include "pc/audio/audio_source.h"
#include "pc/audio/audio_stage.h"
#include "pc/audio/sound_event_queue.h"

namespace pc::audio {

class Renderer {
public:
    Renderer();  // with the PC speaker as its first source
    void add_source(std::unique_ptr<AudioSource> source);  // before rendering starts
    // The stage the mix passes through before the output (none: the mix as it is).
    void set_stage(std::unique_ptr<AudioStage> stage) { stage_ = std::move(stage); }

    // Machine thread: a port write at emulated time t_ns.
    void post(uint16_t port, uint8_t value, uint64_t t_ns) { queue_.push({t_ns, port, value}); }

    // Audio thread: the next n frames, interleaved stereo, -1 to 1.
    void render(float* stereo, int n, const FrameMap& map);
    int64_t next_frame() const { return next_frame_; }
    // Frames beyond a block whose writes must already be queued when it is rendered.
    int lookahead() const { return lookahead_; }
    // Nothing sounds and no write waits: a moment where the timing may be re-synchronised.
    bool quiet() const;
    // Audio thread: the stamp of the earliest write waiting, UINT64_MAX for none.
    uint64_t earliest_stamp() const {
        const SoundEvent* e = queue_.peek();
        return e ? e->t_ns : UINT64_MAX;
    }
    uint64_t dropped_events() const { return queue_.dropped(); }

private:
    SoundEventQueue queue_;
    std::vector<std::unique_ptr<AudioSource>> sources_;
    std::unique_ptr<AudioStage> stage_;
    int lookahead_ = 0;
    int64_t next_frame_ = 0;
};

// Interleaved float samples to 16-bit.
void to_s16(const float* in, int16_t* out, size_t samples);

}  // namespace pc::audio
