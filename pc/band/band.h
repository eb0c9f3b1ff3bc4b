// The band conditions as a stage of the sound stream, after the speaker and the FM board and
// before the output: the trainer's own signal faded (its keying untouched: the stage adds no
// delay), then the noise, the static crashes and the other stations, all through the
// receiver's filter around the tone, added to it on both sides. Their levels follow the
// trainer's tone as measured; a fixed headroom keeps the sum below full scale where the
// settings would overdrive it. Every random choice comes from the seed.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/audio/audio_stage.h"
#include "pc/band/band_random.h"
#include "pc/band/band_settings.h"
#include "pc/band/crashes.h"
#include "pc/band/fading.h"
#include "pc/band/other_station.h"
#include "pc/band/receiver.h"
#include "pc/band/station_texts.h"
#include "pc/band/tone_level.h"
#include "pc/band/tone_watch.h"

namespace pc::band {

class Band : public audio::AudioStage {
public:
    // calls: the call signs of the call-sign file (empty: generated ones).
    Band(const BandSettings& settings, std::vector<std::string> calls, uint64_t seed);
    Band(const Band&) = delete;  // the stations hold on to its texts
    Band& operator=(const Band&) = delete;

    void write(uint16_t port, uint8_t value, double frame) override;
    void process(int64_t first_frame, int n, float* stereo) override;

    uint64_t seed() const { return seed_; }
    const std::vector<OtherStation>& stations() const { return stations_; }
    // The fading bandwidth in use (drawn for flutter), 0 without fading.
    double fading_bandwidth_hz() const { return fading_ ? fading_->bandwidth_hz() : 0; }
    // The receiver's centre: the tone's pitch, or higher where a wide band would reach below 100 Hz.
    double centre_hz() const { return centre_; }
    double tone_level() const { return level_.level(); }

private:
    struct Pending {
        int64_t frame;
        uint16_t port;
        uint8_t value;
    };
    void apply(const Pending& w);
    void tune();
    void make_sample();

    BandSettings settings_;
    uint64_t seed_;
    BandRandom noise_random_;
    StationTexts texts_;
    Receiver receiver_;
    std::unique_ptr<Fading> fading_;
    std::unique_ptr<Crashes> crashes_;
    std::vector<OtherStation> stations_;
    std::vector<double> station_gain_;  // amplitude against the tone's
    ToneWatch tone_;
    ToneLevel level_;

    double noise_rms_ = 0;     // the noise's RMS against the tone's amplitude
    double noise_scale_ = 0;   // from that to the baseband white noise
    double crash_level_ = 0;   // the level a crash is set against, against the tone's amplitude
    double peak_factor_ = 1;   // the sum's peak against the tone's amplitude
    double band_level_ = 0;    // the tone's amplitude as the band follows it
    double pitch_ = 0, centre_ = 0;
    float gain_ = 1;           // the headroom gain

    std::vector<Pending> pending_;  // a ring of writes not yet reached
    size_t pending_head_ = 0, pending_tail_ = 0;
    std::complex<float> block_[Receiver::kFramesPerSample];
    int64_t block_start_ = -1;
    uint64_t samples_ = 0;
    std::complex<float> rot_{1, 0}, step_{1, 0};
};

// The band for the settings, reading the call-sign file in dir; nullptr when nothing would be heard.
std::unique_ptr<audio::AudioStage> make_band(const std::optional<BandSettings>& settings, const std::string& dir);

}  // namespace pc::band
