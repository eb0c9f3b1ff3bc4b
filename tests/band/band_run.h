// Whole timed tests of the trainer on the test machine, heard through the band: the trainer
// runs once and its sound writes are kept; each rendering then plays them through the renderer
// (the speaker, and the FM chip of the board) with the band that a MORZ_BAND value gives, into a
// WAV file as MORZ_AUDIO=wav:FILE writes it. The checks read the WAV files back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/audio/sound_event_queue.h"
#include "pc/devices/sound_card.h"

namespace band_run {

struct TestRun {
    pc::SoundCardKind board = pc::SoundCardKind::none;  // none: the PC speaker
    std::vector<pc::audio::SoundEvent> sound;           // the writes that change the sound
    std::string text;                                   // the test's text, as revealed
    uint64_t end_ns = 0;
};

// A timed test at speed, sent whole and revealed (Esc, Esc in the finishing minute).
TestRun timed_test(int16_t speed, pc::SoundCardKind board);

// The run's sound through the band of band_value (MORZ_BAND's form; nullptr: no band at all),
// which reads its call-sign file from dir, into the WAV file at path. The blocks rendered vary
// in size, drawn from blocks_seed.
void render_wav(const TestRun& run, const char* band_value, const std::string& dir, const std::string& path,
                unsigned blocks_seed = 1);

// Where a tone keyed by the run sounds steadily (its attack over) and where all is silent (its
// release over), found in a rendering without the band: frame ranges [from, to).
struct Span {
    int64_t from, to;
};
struct Spans {
    std::vector<Span> marks, silences;
};
Spans spans_of(const std::vector<float>& clean);

// The power spectrum of x (Welch: Hann-windowed segments of n frames, n a power of two, half
// overlapping), bins 0 to n / 2 of kSampleRate / n Hz each.
std::vector<double> power_spectrum(const std::vector<float>& x, size_t n);

// A scratch directory of its own, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Whether a tool is on the PATH.
bool have(const char* tool);

// The left side of the run's rendering with the band of band_value, in the WAV file name of dir.
std::vector<float> rendered(const TestRun& run, const char* band_value, const TempDir& dir, const std::string& name);

}  // namespace band_run
