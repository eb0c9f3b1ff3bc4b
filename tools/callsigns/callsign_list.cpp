/*
 * Draws pseudo-random call signs from a weighted table of countries and joins them into the text
 * of a list file. make_list seeds one generator and takes each choice from it in turn: country,
 * prefix, digit, suffix length, letters, portable ending. Since each draw advances the same state,
 * the order and number of draws are part of the result. Adding, dropping or reordering a draw or a
 * table entry changes the list that a given seed gives.
 */
#include "tools/callsigns/callsign_list.h"

#include <sstream>

namespace callsigns {

namespace {

// SplitMix64: small, fast, and the same sequence on every machine and library.
class Random {
public:
    // A seed of 0 works like another, because next() adds its constant to the state before mixing.
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Takes exactly one step of the generator. n must not be 0, which would divide by zero; for
    // the small n used here the bias of the modulo is negligible.
    uint32_t below(uint32_t n) { return uint32_t(next() % n); }

private:
    uint64_t state_;
};

// Splits at white space. Repeated blanks make no empty entries, and a blank text gives an empty
// vector.
std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

char letter(Random& r) { return char('A' + r.below(26)); }

const char* const kPortable[] = {"/P", "/M", "/QRP", "/MM", "/A"};

}  // namespace

const std::vector<Country>& countries() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. Empty
    // digits mean that the prefix already carries its digit.
    static const std::vector<Country> table = {
        {"United States", "K W N AA AB AC AD AE AF AG AI AJ AK KA KB KC KD KE KF KG KI KJ KK KN KO WA WB WD",
         "0123456789", "2233", 20},
        {"Germany", "DL DK DJ DF DG DH DM DO DB DC DD DE DA DR", "0123456789", "2333", 10},
        {"European Russia", "R RA RK RN RU RV RW RX RZ UA UB UC UD UE UF UG UH UI", "1346", "1223", 8},
        {"Asiatic Russia", "RA RK RU RV RW RZ UA UI", "90", "2233", 3},
        {"Japan", "JA JE JF JG JH JI JJ JK JL JM JN JO JP JQ JR 7K 7L 7M 7N", "0123456789", "333", 8},
        {"Italy", "I IK IZ IW IU IN IV IQ", "0123456789", "233", 5},
        {"England", "G M 2E", "0134567", "233", 5},
        {"Spain", "EA EB EC ED EE EF EG EH", "1234567", "2333", 5},
        {"France", "F", "14568", "2333", 4},
        {"Poland", "SP SQ SO SN", "123456789", "233", 4},
        {"Ukraine", "UR US UT UU UV UW UX UY UZ EM EN EO", "0123456789", "223", 3},
        {"Netherlands", "PA PB PC PD PE PF PG PH PI", "0123456789", "233", 3},
        {"Canada", "VE VA VO VY", "1234567", "233", 3},
        {"Czech Republic", "OK OL", "1", "233", 3},
        {"Brazil", "PY PP PQ PR PS PT PU", "12345678", "233", 2},
        {"Australia", "VK", "12345678", "233", 2},
        {"Sweden", "SM SA SB SK SL", "0123456789", "233", 2},
        {"Finland", "OH OG OF OI", "0123456789", "233", 2},
        {"Belgium", "ON OO OP OQ OR OS OT", "0123456789", "233", 2},
        {"Hungary", "HA HG", "0123456789", "233", 2},
        {"Austria", "OE", "123456789", "233", 1},
        {"Switzerland", "HB9", "", "233", 1},
        {"Argentina", "LU LW L2", "123456789", "233", 1},
        {"Croatia", "9A", "123456789", "23", 1},
        {"Slovenia", "S5", "0123456789", "23", 1},
        {"Bulgaria", "LZ", "123456789", "23", 1},
        {"Romania", "YO", "23456789", "23", 1},
        {"Denmark", "OZ OU OV", "0123456789", "233", 1},
        {"Norway", "LA LB LC", "0123456789", "233", 1},
        {"Portugal", "CT CS CQ", "1234", "233", 1},
        {"Greece", "SV SW SX SY SZ", "123456789", "23", 1},
        {"Lithuania", "LY", "1234", "23", 1},
        {"Latvia", "YL", "123", "23", 1},
        {"Estonia", "ES", "1234567", "23", 1},
        {"Belarus", "EW EU EV", "12345678", "23", 1},
        {"Serbia", "YU YT", "1234567", "23", 1},
        {"Slovakia", "OM", "12345678", "23", 1},
        {"Scotland", "GM MM", "0134", "23", 1},
        {"Ireland", "EI EJ", "23456789", "23", 1},
        {"South Korea", "HL DS", "12345", "33", 1},
        {"China", "BA BD BG BH BI BY", "1234567", "33", 1},
        {"South Africa", "ZS ZR ZU", "12456", "233", 1},
        {"New Zealand", "ZL ZM", "1234", "233", 1},
        {"Israel", "4X 4Z", "1456", "23", 1},
        {"Turkey", "TA TB TC", "1234", "23", 1},
    };
    return table;
}

std::vector<std::string> make_list(uint32_t count, uint64_t seed) {
    const auto& table = countries();
    int total_weight = 0;
    for (const Country& c : table) total_weight += c.weight;
    Random r(seed);
    std::vector<std::string> out;
    out.reserve(count);
    // Repeats are not filtered out, so a call sign can occur twice. A count of 0 gives an empty
    // list.
    while (out.size() < count) {
        // Walks the weights until the draw falls inside one. With 32, the first weight 20 leaves
        // 12, the second 10 leaves 2, and 2 is below the third weight 8, so the third country is
        // taken. The draw stays below the total, which keeps i inside the table.
        int pick = int(r.below(uint32_t(total_weight)));
        size_t i = 0;
        while (pick >= table[i].weight) pick -= table[i++].weight;
        const Country& c = table[i];
        auto prefixes = words(c.prefixes);
        std::string call = prefixes[r.below(uint32_t(prefixes.size()))];
        size_t digits = std::string(c.digits).size();
        // With no digits the draw is skipped altogether, as below(0) would divide by zero.
        if (digits > 0) call += c.digits[r.below(uint32_t(digits))];  // a prefix like HB9 has its digit
        size_t lengths = std::string(c.suffixes).size();
        // Picks a position, not a value, so repeated digits weigh more: "2333" gives two letters
        // in a quarter of the cases and three in the rest.
        int suffix = c.suffixes[r.below(uint32_t(lengths))] - '0';
        for (int k = 0; k < suffix; ++k) call += letter(r);
        // One draw decides both endings: 0 to 2 add an entry of kPortable, 3 adds a slash and a
        // digit, and the other 96 values leave the call as it is.
        uint32_t portable = r.below(100);
        if (portable < 3) call += kPortable[r.below(sizeof kPortable / sizeof kPortable[0])];
        else if (portable < 4) call += "/" + std::to_string(r.below(10));
        out.push_back(call);
    }
    return out;
}

std::string file_text(const std::vector<std::string>& calls) {
    std::string text;
    // The last call sign gets its line end too; an empty list gives an empty text.
    for (const std::string& c : calls) text += c + "\r\n";
    return text;
}

}  // namespace callsigns
