// A stage the mixed sound passes through after the sources and before the output (the band
// conditions). It sees the port writes as the sources do and works on each block in place.
#pragma once
#include <cstdint>

namespace pc::audio {

class AudioStage {
public:
    virtual ~AudioStage() = default;
    // A port write at a (fractional) frame position; positions never go backwards. Writes up
    // to the block's end (and the sources' lookahead beyond it) come before the block.
    virtual void write(uint16_t port, uint8_t value, double frame) = 0;
    // Frames [first_frame, first_frame + n) of the sources' mix, interleaved stereo, in place.
    virtual void process(int64_t first_frame, int n, float* stereo) = 0;
};

}  // namespace pc::audio
