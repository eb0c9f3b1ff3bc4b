// What the other stations send: a CQ call with their own call sign, or call signs as callers
// in a pile-up do. The call signs come from the call-sign file the trainer reads
// ("rufzfile.dta" in its directory) when there is one, otherwise from the call-sign generator
// of morz-callsigns.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/band/band_random.h"

namespace pc::band {

class StationTexts {
public:
    // calls empty: generated ones, drawn from seed.
    StationTexts(std::vector<std::string> calls, uint64_t seed);

    const std::string& call(BandRandom& random) const;
    // One transmission of a station whose own call sign is own, into out (whose room is kept:
    // no allocation once it has grown, on the audio thread).
    void transmission(BandRandom& random, const std::string& own, std::string& out) const;
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::vector<std::string> calls_;
};

// The call signs of a call-sign file: one a line, upper-cased, those of 3 to 12 letters, figures
// and slashes; at most the first 256 KB are read. Empty when the file cannot be read.
std::vector<std::string> read_call_sign_file(const std::string& path);

}  // namespace pc::band
