// Realistic amateur radio call signs to practise with: a prefix from the ITU blocks of the
// countries most heard on the air, a digit, a suffix of one to three letters, and now and
// then a portable suffix (/P, /M, /QRP, a call area). The same seed gives the same list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace callsigns {

struct Country {
    const char* name;
    const char* prefixes;  // blank-separated prefixes that this country's stations use
    const char* digits;    // the digits its call signs carry
    const char* suffixes;  // the suffix lengths it gives out, each digit once per weight
    int weight;            // how often it is heard, relative to the others
};

// The countries in the list, most heard first.
const std::vector<Country>& countries();

// count call signs drawn from the seed, upper case, one per string.
std::vector<std::string> make_list(uint32_t count, uint64_t seed);

// The list as the trainer's call-sign file holds it: one call sign a line, CR LF line ends.
std::string file_text(const std::vector<std::string>& calls);

}  // namespace callsigns
