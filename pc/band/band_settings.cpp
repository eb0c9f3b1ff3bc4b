/*
 * Reads the band's settings from text in one pass, left to right: parse_band cuts the list at
 * commas, finds each name in kItems, and take() checks the value and stores it. The settings
 * gather in a local and reach the caller only once the whole list has passed, so a refused list
 * leaves no band. The first bad item ends the parse and is the one the error names.
 */
#include "pc/band/band_settings.h"

#include "pc/visible_text.h"

#include <cstdlib>
#include <string_view>

namespace pc::band {

const char* const kBandForm =
    "empty (no band), or a comma-separated list of snr=DB (-10 to 30), bw=HZ (100 to 3000), qsb=HZ (0.05 to 1) "
    "or qsb=flutter, qrn=N (0 to 20), qrm=N (0 to 4), seed=N, each at most once";

namespace {

// A plain decimal number: an optional minus, digits, an optional fraction. No exponent, no
// blanks, no hexadecimal, no "inf".
bool decimal(std::string_view s, double& out) {
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    size_t digits = 0, dots = 0;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') ++digits;
        else if (s[i] == '.' && ++dots == 1) continue;
        else return false;
    }
    // "-.5" and "5." pass; "-" and "." have no digit and stop here.
    if (digits == 0) return false;
    // strtod needs a terminated string, which a view into the list is not.
    out = std::strtod(std::string(s).c_str(), nullptr);
    return true;
}

bool whole(std::string_view s, uint64_t& out) {
    if (s.empty() || s.size() > 20) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        uint64_t d = uint64_t(c - '0');
        // Tested before multiplying, so v never wraps: at v = 1844674407370955161 a next digit of
        // 5 just fits and 6 is refused.
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

enum class Key { snr, bw, qsb, qrn, qrm, seed };
struct Item {
    Key key;
    const char* name;
    const char* form;  // what the value must be
    double low, high;
};
// The limits stand again in each form and in kBandForm, so change them together. take() returns
// before the range test for seed and qrm: seed's zeros are not read, and qrm's limit is the 4
// tested there.
constexpr Item kItems[] = {
    {Key::snr, "snr", "snr=DB from -10 to 30 (dB)", -10, 30},
    {Key::bw, "bw", "bw=HZ from 100 to 3000 (Hz)", 100, 3000},
    {Key::qsb, "qsb", "qsb=HZ from 0.05 to 1 (Hz) or qsb=flutter", 0.05, 1},
    {Key::qrn, "qrn", "qrn=N from 0 to 20 (crashes a second)", 0, 20},
    {Key::qrm, "qrm", "qrm=N, a whole number from 0 to 4 (stations)", 0, 4},
    {Key::seed, "seed", "seed=N, a whole number from 0 to 18446744073709551615", 0, 0},
};

// Sets the item's value from v; false when v is not one it takes.
bool take(const Item& item, std::string_view v, BandSettings& s) {
    double x = 0;
    uint64_t n = 0;
    switch (item.key) {
    case Key::seed:
        if (!whole(v, n)) return false;
        s.seed = n;
        return true;
    case Key::qrm:
        if (!whole(v, n) || n > 4) return false;
        s.qrm_stations = int(n);
        return true;
    case Key::qsb:
        if (v == "flutter") {
            s.flutter = true;
            return true;
        }
        break;
    default:
        break;
    }
    if (!decimal(v, x) || x < item.low || x > item.high) return false;
    switch (item.key) {
    case Key::snr: s.snr_db = x; break;
    case Key::bw: s.bw_hz = x; break;
    case Key::qsb: s.qsb_hz = x; break;
    // Only qrn gets here, as seed and qrm have returned; a new key without its own case would be
    // stored as the crash rate.
    default: s.qrn_per_second = x; break;
    }
    return true;
}

}  // namespace

bool parse_band(const char* value, std::optional<BandSettings>& out, std::string& error) {
    out.reset();
    if (value == nullptr || *value == 0) return true;
    BandSettings s;
    bool seen[std::size(kItems)] = {};
    std::string_view rest(value);
    for (;;) {
        size_t comma = rest.find(',');
        // With no comma left, npos as the length takes the whole remainder.
        std::string_view part = rest.substr(0, comma);
        std::string quoted = "\"" + visible_text(part) + "\"";
        size_t eq = part.find('=');
        std::string_view name = part.substr(0, eq);
        const Item* item = nullptr;
        for (const Item& it : kItems)
            if (eq != std::string_view::npos && name == it.name) item = &it;
        if (!item) {
            error = (part.empty() ? std::string("an empty item") : quoted) + " is not one of: " + kBandForm;
            return false;
        }
        size_t index = size_t(item - kItems);
        if (seen[index]) {
            error = quoted + " gives " + item->name + " a second time; each at most once";
            return false;
        }
        seen[index] = true;
        bool ok = take(*item, part.substr(eq + 1), s);
        if (!ok) {
            error = quoted + " is not " + item->form;
            return false;
        }
        // The comma decides, not an empty remainder, so "snr=10," goes round once more and is
        // refused for its empty last item.
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    out = s;
    return true;
}

}  // namespace pc::band
