// A sound source mixed into the rendered stream: the PC speaker, later the FM chip. It takes
// the port writes meant for it at their frame positions and adds its samples into a block.
#pragma once
#include <cstdint>

namespace pc::audio {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual bool accepts(uint16_t port) const = 0;
    // A port write at a (fractional) frame position; positions never go backwards.
    virtual void write(uint16_t port, uint8_t value, double frame) = 0;
    // Adds frames [first_frame, first_frame + n) into interleaved stereo samples.
    virtual void render(int64_t first_frame, int n, float* stereo) = 0;
    // How many frames beyond a block the writes must already be known.
    virtual int lookahead_frames() const { return 0; }
    // Makes no sound now and has nothing pending.
    virtual bool silent() const = 0;
};

}  // namespace pc::audio
