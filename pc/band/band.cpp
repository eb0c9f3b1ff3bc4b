#include "pc/band/band.h"

#include <algorithm>
#include <cmath>

#include "pc/audio/audio_format.h"
#include "pc/dos_file.h"

namespace pc::band {

namespace {
constexpr double kRate = Receiver::kRate;
constexpr int kFrames = Receiver::kFramesPerSample;
constexpr double kHeadroom = 0.9;         // the sum's peak at most this much of full scale
constexpr double kLevelFollow = 1.0 / (0.1 * kRate);  // the band follows the tone's level in 0.1 s
constexpr double kLowestEdgeHz = 100;     // the receiver's band starts no lower
constexpr double kLowestStationHz = 150;
constexpr double kStationSpreadHz = 300;
constexpr double kStationSpacingHz = 100;  // from the tone and from each other, where there is room
constexpr size_t kPendingMax = 1 << 14;

enum Stream : uint64_t { kNoise = 1, kFading, kCrashes, kTexts, kVoices, kStations };

// n offsets within the spread, apart from the tone and from each other: drawn one by one, the
// spacing narrowed when a draw finds no room.
std::vector<double> station_offsets(int n, BandRandom& random) {
    for (double spacing = kStationSpacingHz;; spacing *= 0.8) {
        std::vector<double> offsets;
        for (int tries = 0; int(offsets.size()) < n && tries < 1000; ++tries) {
            double d = random.uniform(-kStationSpreadHz, kStationSpreadHz);
            bool apart = std::fabs(d) >= spacing;
            for (double o : offsets) apart = apart && std::fabs(d - o) >= spacing;
            if (apart) offsets.push_back(d);
        }
        if (int(offsets.size()) == n) return offsets;
    }
}
}  // namespace

Band::Band(const BandSettings& settings, std::vector<std::string> calls, uint64_t seed)
    : settings_(settings),
      seed_(seed),
      noise_random_(BandRandom(seed).split(kNoise)),
      texts_(std::move(calls), BandRandom(seed).split(kTexts).next()),
      receiver_(settings.bw_hz),
      pending_(kPendingMax) {
    BandRandom root(seed);
    if (settings_.fading()) {
        BandRandom r = root.split(kFading);
        double b = settings_.flutter ? r.uniform(3, 33) : settings_.qsb_hz;
        fading_ = std::make_unique<Fading>(b, r);
    }
    if (settings_.qrn_per_second > 0)
        crashes_ = std::make_unique<Crashes>(settings_.qrn_per_second, kRate, root.split(kCrashes));
    BandRandom voices = root.split(kVoices);
    std::vector<double> offsets = station_offsets(settings_.qrm_stations, voices);
    stations_.reserve(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        OtherStation::Voice v{offsets[i], voices.uniform(-10, 6), voices.uniform(0.7, 1.3), texts_.call(voices)};
        station_gain_.push_back(std::pow(10.0, v.level_db / 20));
        stations_.emplace_back(std::move(v), texts_, root.split(kStations + i), kRate);
    }
    if (settings_.snr_db) noise_rms_ = std::pow(10.0, -*settings_.snr_db / 20) * M_SQRT1_2;
    // Complex white noise s (g1 + j g2) leaves the receiver as a real signal of power
    // 2 s^2 times its power gain.
    noise_scale_ = noise_rms_ / std::sqrt(2 * receiver_.noise_power_gain());
    crash_level_ = std::max(1.0, 4 * noise_rms_) / receiver_.impulse_peak();
    // A Rayleigh gain of unit mean power stays below 2.5 all but 0.2 % of the time; the noise
    // below 4 times its RMS.
    peak_factor_ = (fading_ ? 2.5 : 1.0) + 4 * noise_rms_;
    for (double g : station_gain_) peak_factor_ += g;
    band_level_ = level_.level();
    tune();
}

// The receiver follows the tone's pitch; the stations keep their offsets from it.
void Band::tune() {
    pitch_ = tone_.pitch_hz();
    centre_ = std::clamp(pitch_, settings_.bw_hz / 2 + kLowestEdgeHz, 18000.0);
    step_ = std::polar(1.0f, float(2 * M_PI * centre_ / audio::kSampleRate));
    for (OtherStation& s : stations_)
        s.retune(std::max(pitch_ + s.voice().offset_hz, kLowestStationHz) - centre_);
}

void Band::write(uint16_t port, uint8_t value, double frame) {
    Pending w{int64_t(std::ceil(frame - 1e-9)), port, value};
    if (pending_tail_ - pending_head_ == pending_.size()) {
        apply(w);  // far ahead of the stream: taken at once
        return;
    }
    pending_[pending_tail_++ % pending_.size()] = w;
}

void Band::apply(const Pending& w) {
    switch (tone_.write(w.port, w.value, w.frame)) {
    case ToneWatch::Change::key_down: level_.key_down(tone_.pitch_hz()); break;
    case ToneWatch::Change::key_up: level_.key_up(); break;
    case ToneWatch::Change::none: break;
    }
    if (tone_.pitch_hz() != pitch_) tune();
}

// One baseband sample of what the band adds, through the receiver: the next kFrames frames.
void Band::make_sample() {
    band_level_ += (level_.level() - band_level_) * kLevelFollow;
    double l = band_level_;
    std::complex<float> x = 0;
    if (noise_scale_ > 0) {
        double s = noise_scale_ * l;
        x += std::complex<float>(float(s * noise_random_.gaussian()), float(s * noise_random_.gaussian()));
    }
    double cpm = tone_.speed_cpm();
    for (size_t i = 0; i < stations_.size(); ++i) x += float(l * station_gain_[i]) * stations_[i].next(cpm);
    if (crashes_) x += float(l * crash_level_) * crashes_->next();
    receiver_.push(x, block_);
    double peak = l * peak_factor_;
    gain_ = peak > kHeadroom ? float(kHeadroom / peak) : 1.0f;
    if (++samples_ % 256 == 0) rot_ /= std::abs(rot_);  // the phasor's rounding, put right now and then
}

void Band::process(int64_t first_frame, int n, float* stereo) {
    const int64_t end = first_frame + n;
    for (int64_t f = first_frame; f < end;) {
        while (pending_head_ != pending_tail_ && pending_[pending_head_ % pending_.size()].frame <= f)
            apply(pending_[pending_head_++ % pending_.size()]);
        if (block_start_ < 0 || f >= block_start_ + kFrames) {
            block_start_ = f - f % kFrames;
            make_sample();
        }
        // A run of frames within one baseband sample and before the next write.
        int64_t stop = std::min(end, block_start_ + kFrames);
        if (pending_head_ != pending_tail_) stop = std::min(stop, pending_[pending_head_ % pending_.size()].frame);
        // The mixer's phasor in plain arithmetic: std::complex's product checks for NaNs.
        float cr = rot_.real(), ci = rot_.imag();
        const float sr = step_.real(), si = step_.imag(), gain = gain_;
        const bool keyed = tone_.keyed();
        const std::complex<float>* b = block_ + (f - block_start_);
        float* out = stereo + 2 * (f - first_frame);
        for (int64_t k = f; k < stop; ++k, ++b, out += 2) {
            float t = cr * sr - ci * si;
            ci = cr * si + ci * sr;
            cr = t;
            float added = gain * (b->real() * cr - b->imag() * ci);
            float left = out[0], right = out[1];
            if (keyed) level_.keyed_frame(left, right);
            float g = fading_ ? gain * fading_->next() : gain;
            out[0] = g * left + added;
            out[1] = g * right + added;
        }
        rot_ = {cr, ci};
        f = stop;
    }
}

std::unique_ptr<audio::AudioStage> make_band(const std::optional<BandSettings>& settings, const std::string& dir) {
    if (!settings || !settings->audible()) return nullptr;
    std::vector<std::string> calls = read_call_sign_file(resolve_in(dir, "rufzfile.dta"));
    return std::make_unique<Band>(*settings, std::move(calls), settings->seed ? *settings->seed : fresh_seed());
}

}  // namespace pc::band
