// A band-limited step (Kaiser-windowed sinc, integrated): adding it in place of a hard edge
// keeps the square wave free of aliasing. Each step is spread over kHalfWidth frames either
// side of its exact, fractional position; the running sum of the deltas is the waveform.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::audio {

class BandLimitedStep {
public:
    static constexpr int kHalfWidth = 24;
    static constexpr int kPhases = 512;
    static constexpr int kTaps = 2 * kHalfWidth + 2;

    static const BandLimitedStep& get();

    // Deltas of a unit step at phase / kPhases of a frame past frame k: entry i belongs to
    // frame k - kHalfWidth + i; they sum to 1.
    const double* deltas(int phase) const { return &table_[size_t(phase) * kTaps]; }

private:
    BandLimitedStep();
    std::vector<double> table_;  // kPhases rows of kTaps
};

}  // namespace pc::audio
