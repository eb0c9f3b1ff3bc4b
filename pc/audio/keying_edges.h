// Finds the keying edges of a rendered Morse tone: where the tone starts after silence and
// where it ends, to a fraction of a frame (the half-amplitude crossing of the band-limited step).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::audio {

struct KeyingEdge {
    double frame;
    bool down;  // true where the tone starts
};

// samples: one channel; amplitude: the tone's peak; min_gap_frames: the shortest silence
// (longer than the tone's half period).
std::vector<KeyingEdge> find_keying_edges(const std::vector<float>& samples, double amplitude,
                                          int min_gap_frames);

// Reads one channel of a 16-bit PCM WAV file, scaled to -1..1; empty when it cannot.
std::vector<float> read_wav_channel(const char* path, int channel, int* sample_rate = nullptr);

}  // namespace pc::audio
