// libFuzzer target for the environment: a value for one of the MORZ_ variables or BLASTER
// (the first byte chooses which). A MORZ_ value is refused exactly when its reader cannot take
// it, with one line that shows no control byte and names the variable and the accepted forms;
// the simple variables take exactly the forms that line lists, and a sound board taken is one
// the trainer's search finds where the value puts it. BLASTER: the trainer finds a board when
// the value names a base it knows or a board with a DSP sits at one, takes the first such base
// named, and otherwise finds what it finds without BLASTER; it says so in one of its own lines.
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "pc/devices/sound_card.h"
#include "pc/host/environment.h"
#include "src/sound/sound_board.h"
#include "src/startup/program_state.h"

namespace {

bool printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// The forms of an accepted-values list ("terminal, window").
std::vector<std::string> forms(const char* accepted) {
    std::vector<std::string> out;
    std::stringstream ss(accepted);
    std::string f;
    while (std::getline(ss, f, ',')) out.push_back(f.substr(f.find_first_not_of(' ')));
    return out;
}

// A value matches a form exactly, or a form NAME:PATH with any path that is not empty.
bool matches_a_form(const std::string& value, const char* accepted) {
    for (const std::string& f : forms(accepted)) {
        if (value == f) return true;
        size_t colon = f.find(':');
        if (colon != std::string::npos && f.substr(colon + 1) == "PATH" && value.size() > colon + 1 &&
            value.compare(0, colon + 1, f, 0, colon + 1) == 0)
            return true;
    }
    return false;
}

struct Found {
    int16_t present, base, fm, stereo, opl3;
    std::string line;
    bool operator==(const Found&) const = default;
};

// The trainer's search on a machine with the card, BLASTER as given (nullptr: unset) and a
// forced base (0: none). The machine's bus is slow, so that the search's waits pass quickly.
Found detect(const pc::SoundCardConfig& card, const char* blaster, uint16_t forced = 0) {
    static pc::TestMachine* m = [] {
        auto* made = new pc::TestMachine;
        made->bus_cycle_ns = 1000000;
        return made;
    }();
    m->sound_card() = pc::SoundCard(card);
    if (blaster) m->set_env("BLASTER", blaster);
    else m->unset_env("BLASTER");
    pc::install(m);
    program_state_reset();
    m->console.clear();
    sound_board.forced_base_port = forced;
    Found f{sound_board_detect(), sound_board.base_port, sound_board.fm_port, sound_board.stereo, sound_board.opl3,
            m->console};
    pc::install(&fuzz::machine());
    return f;
}

bool has_dsp(pc::SoundCardKind k) {
    return k == pc::SoundCardKind::sb16 || k == pc::SoundCardKind::sbpro || k == pc::SoundCardKind::sb;
}

void check_sound_board(const std::string& value) {
    static std::set<std::string> seen;  // each board taken is searched for once
    pc::SoundCardConfig card;
    if (!pc::sound_card_from_env(value.c_str(), card) || !seen.insert(value).second) return;
    Found f = detect(card, nullptr);
    if (has_dsp(card.kind)) {
        fuzz::check(f.present == -1 && uint16_t(f.base) == card.base, "a board with a DSP is found where it is put");
    } else {
        fuzz::check(f.present == 0, "an AdLib or no board is not found by the search");
        Found forced = detect(card, nullptr, ADLIB_PORT);
        fuzz::check(card.kind == pc::SoundCardKind::none || forced.fm == int16_t(ADLIB_PORT),
                    "an AdLib plays at 388 when told");
    }
}

void check_variable(const pc::EnvVariable& v, const std::string& value) {
    bool accepted = v.accepts(value.c_str());
    std::string line = pc::env_refusal(v, value.c_str());
    fuzz::check(line.empty() == accepted, "refused exactly when the reader cannot take it");
    fuzz::check(pc::env_refusal(v, nullptr).empty(), "unset is always taken");
    if (!accepted) {
        fuzz::check(printable(line), "the refusal shows no control byte");
        fuzz::check(line.rfind(std::string(v.name) + "=\"", 0) == 0, "the refusal names the variable");
        // A list (MORZ_BAND) is refused with the part of it that cannot be taken instead.
        if (!v.refused_part)
            fuzz::check(line.size() >= std::strlen(v.accepted) &&
                            line.compare(line.size() - std::strlen(v.accepted), std::string::npos, v.accepted) == 0,
                        "the refusal lists the accepted forms");
    }
    std::string name = v.name;
    if (name == "MORZ_SOUNDBOARD") return check_sound_board(value);
    if (v.refused_part) return;  // its forms are a grammar, not a list: its reader's tests judge them
    fuzz::check(accepted == matches_a_form(value, v.accepted), "exactly the forms listed are taken");
}

// The bases of BLASTER's A item the trainer knows, in the order it looks for them.
constexpr uint16_t kItemBases[] = {0x220, 0x240, 0x260, 0x280, 0x210, 0x230, 0x250};

void check_blaster(const std::string& value, uint8_t card_choice) {
    pc::SoundCardConfig card;
    static const pc::SoundCardKind kKinds[] = {pc::SoundCardKind::sb16, pc::SoundCardKind::sbpro,
                                               pc::SoundCardKind::sb, pc::SoundCardKind::adlib,
                                               pc::SoundCardKind::none};
    card.kind = kKinds[card_choice % 5];
    card.base = pc::kSoundCardBases[(card_choice / 5) % std::size(pc::kSoundCardBases)];
    Found f = detect(card, value.c_str());
    int named = -1;
    for (size_t i = 0; i < std::size(kItemBases) && named < 0; ++i) {
        char item[8];
        std::snprintf(item, sizeof item, "A%x", unsigned(kItemBases[i]));
        if (value.find(item) != std::string::npos) named = int(i);
    }
    static const std::set<std::string> kLines = [] {
        std::set<std::string> s{"\nCan't find Sound board.\n", "\nMonoral Sound board found at address 388.\n"};
        for (uint16_t b : kItemBases)
            for (const char* chip : {"OPL2", "OPL3"}) {
                char l[80];
                std::snprintf(l, sizeof l, "\nStereo Sound board (%s) found at address %x.\n", chip, unsigned(b));
                s.insert(l);
            }
        return s;
    }();
    fuzz::check(kLines.count(f.line) == 1, "one of the search's own lines");
    if (named >= 0) {
        fuzz::check(f.present == -1 && uint16_t(f.base) == kItemBases[named], "the first base named is taken");
        return;
    }
    static std::map<int, Found> without;  // the search without BLASTER, for each card
    auto it = without.find(card_choice % 35);
    if (it == without.end()) it = without.emplace(card_choice % 35, detect(card, nullptr)).first;
    fuzz::check(f == it->second, "a value that names no known base changes nothing");
    fuzz::check((f.present == -1) == has_dsp(card.kind), "without a base named, only a board with a DSP is found");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 256) return 0;
    fuzz::machine();
    auto variables = pc::env_variables();
    size_t choice = data[0] % (variables.size() + 1);
    std::string value(reinterpret_cast<const char*>(data + 2), size - 2);
    value = value.substr(0, value.find('\0'));  // as the environment holds it
    if (choice < variables.size()) check_variable(variables[choice], value);
    else check_blaster(value, data[1]);
    return 0;
}
