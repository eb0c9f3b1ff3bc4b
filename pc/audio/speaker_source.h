// The PC speaker: PIT counter 2 (mode 3, square wave at 1193182 / divisor Hz) gated by port 61h
// bit 0, its output let through to the speaker by bit 1. Rendered band-limited: every edge of
// the speaker signal is a band-limited step at its exact position.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/audio/audio_source.h"

namespace pc::audio {

class SpeakerSource : public AudioSource {
public:
    static constexpr double kAmplitude = 0.25;

    SpeakerSource();
    bool accepts(uint16_t port) const override { return port == 0x42 || port == 0x43 || port == 0x61; }
    void write(uint16_t port, uint8_t value, double frame) override;
    void render(int64_t first_frame, int n, float* stereo) override;
    int lookahead_frames() const override;
    bool silent() const override;

private:
    static constexpr int kRingFrames = 1 << 14;  // deltas ahead of the output

    double level() const;                  // speaker signal now, -1 to 1
    void advance(double frame);            // the square wave's edges up to frame
    void set_level_at(double frame, double before);
    void add_step(double frame, double delta);
    void start_counting(double frame);
    double half_frames(bool high) const;   // length of the coming half period

    std::vector<double> ring_;
    int64_t out_frame_ = 0;     // next frame to integrate
    double integral_ = 0;       // running sum of the deltas: the waveform
    double generated_ = 0;      // edges are generated up to this position
    double last_step_ = -1e18;  // position of the latest step

    // Port 61h.
    bool gate_ = false;
    bool data_ = false;
    // Counter 2.
    int mode_ = 3;
    int access_ = 3;            // 1 low byte, 2 high byte, 3 low then high
    bool write_high_ = false;
    uint16_t count_ = 0;        // written count (0 = 65536)
    uint32_t reload_ = 65536;   // count in use
    bool loaded_ = false;       // a count has been written since the last mode command
    bool counting_ = false;
    bool out_ = true;           // counter output
    double next_edge_ = 0;
    bool pending_reload_ = false;  // a new count waits for the end of the half period
};

}  // namespace pc::audio
