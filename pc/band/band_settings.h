// MORZ_BAND: the band conditions the trainer's tone is heard through, a comma-separated list in
// any order, each item at most once: snr=DB (-10 to 30), bw=HZ (100 to 3000, default 500),
// qsb=HZ (0.05 to 1) or qsb=flutter, qrn=N (0 to 20 a second), qrm=N (0 to 4 stations),
// seed=N. Unset or empty: no band.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pc::band {

struct BandSettings {
    std::optional<double> snr_db;  // no noise when unset
    double bw_hz = 500;
    double qsb_hz = 0;             // no fading when 0
    bool flutter = false;          // auroral flutter: a fading bandwidth drawn from 3 to 33 Hz
    double qrn_per_second = 0;
    int qrm_stations = 0;
    std::optional<uint64_t> seed;  // drawn afresh at every start when unset

    bool fading() const { return qsb_hz > 0 || flutter; }
    // Anything that changes what is heard.
    bool audible() const { return snr_db || fading() || qrn_per_second > 0 || qrm_stations > 0; }
};

// The accepted forms, as the refusal and --help list them.
extern const char* const kBandForm;

// Parses a value of MORZ_BAND (nullptr when unset). True with no band for unset or empty; true
// with the settings for a valid list; false for anything else, with error set to the bad part
// (control bytes written out) and the form it should have, in one line.
bool parse_band(const char* value, std::optional<BandSettings>& out, std::string& error);

}  // namespace pc::band
