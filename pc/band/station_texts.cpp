/*
 * Holds the list of call signs and builds transmissions from it. call() needs a list that is not
 * empty, so the constructor fills an empty one from the generator. The random draws come from the
 * caller's generator, so stations can share one list and keep streams of their own.
 */
#include "pc/band/station_texts.h"

#include <cstdio>

#include "tools/callsigns/callsign_list.h"

namespace pc::band {

namespace {
constexpr uint32_t kGenerated = 1000;
constexpr size_t kMostBytes = 256 * 1024;

bool call_sign_like(const std::string& s) {
    if (s.size() < 3 || s.size() > 12) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/')) return false;
    return true;
}
}  // namespace

StationTexts::StationTexts(std::vector<std::string> calls, uint64_t seed) : calls_(std::move(calls)) {
    if (calls_.empty()) calls_ = callsigns::make_list(kGenerated, seed);
}

const std::string& StationTexts::call(BandRandom& random) const { return calls_[size_t(random.below(int(calls_.size())))]; }

void StationTexts::transmission(BandRandom& random, const std::string& own, std::string& out) const {
    out.clear();
    if (random.uniform() < 0.4) {
        out.append("CQ CQ DE ").append(own).append(" ").append(own).append(" K");
        return;
    }
    const std::string& caller = call(random);
    out.append(caller);
    // Of all transmissions 40% are CQ calls, 30% a call sign sent once and 30% one sent twice.
    if (random.uniform() >= 0.5) out.append(" ").append(caller);
}

std::vector<std::string> read_call_sign_file(const std::string& path) {
    std::vector<std::string> calls;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return calls;
    std::string line;
    size_t read = 0;
    for (int c; read < kMostBytes && (c = std::fgetc(f)) != EOF; ++read) {
        // CR LF ends a line twice; the empty second line fails the length test.
        if (c == '\n' || c == '\r') {
            if (call_sign_like(line)) calls.push_back(line);
            line.clear();
        } else if (line.size() < 64) {
            line += char(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
    }
    // The last line may have no line end.
    if (call_sign_like(line)) calls.push_back(line);
    std::fclose(f);
    return calls;
}

}  // namespace pc::band
