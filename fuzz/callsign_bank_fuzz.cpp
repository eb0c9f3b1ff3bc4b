// libFuzzer target for the call-sign database "rufzfile.dta": the bank holds the file's text
// as text mode reads it (CR LF as LF, Ctrl+Z ends it), a to z upper-cased, up to the limit and
// no byte beyond it; the size and the printed count follow from those bytes, and Real Rufz
// stays on only when a line of the bank has a letter or a figure.
#include <cctype>
#include <cstring>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "pc/pc.h"
#include "src/shared/callsign_bank.h"
#include "src/shared/settings.h"

namespace {

constexpr uint32_t BANK_LINEAR = 0x20000;
constexpr uint32_t GUARD = 64;
constexpr uint8_t GUARD_BYTE = 0xA5;

// The bytes a text-mode read gives, upper-cased.
std::string model(const std::string& file) {
    std::string out;
    for (size_t i = 0; i < file.size(); ++i) {
        char c = file[i];
        if (c == 0x1A) break;
        if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 8192) return 0;
    pc::TestMachine& m = fuzz::machine();
    fuzz::fresh_start();
    // The first two bytes set the limit (1 to 65536), the rest is the file.
    int32_t limit = 1 + (int32_t(data[0]) | int32_t(data[1]) << 8);
    std::string file(reinterpret_cast<const char*>(data + 2), size - 2);
    m.write_file("rufzfile.dta", file);
    uint8_t* bank = pc::linear_ptr(BANK_LINEAR);
    std::memset(bank, GUARD_BYTE, size_t(limit) + GUARD);
    callsign_bank.bank_block = pc::make_far(uint16_t(BANK_LINEAR >> 4), 0);
    callsign_bank.bank_limit = limit;
    m.console.clear();

    load_callsign_bank();

    std::string want = model(file);
    size_t stored = want.size() < size_t(limit) ? want.size() : size_t(limit);
    fuzz::check(std::memcmp(bank, want.data(), stored) == 0, "the bank holds the text");
    for (size_t i = stored; i < size_t(limit) + GUARD; ++i)
        fuzz::check(bank[i] == GUARD_BYTE, "nothing is stored past the text or the limit");
    int32_t size_want = int32_t(stored) < limit ? int32_t(stored) : limit - 1;
    fuzz::check(callsign_bank.bank_size == size_want, "the size is the text's, one less at the limit");
    long lines = 0;
    bool any_callsign = false;
    for (size_t i = 0; i < stored; ++i) {
        lines += bank[i] == '\n';
        if (int32_t(i) < size_want) any_callsign = any_callsign || std::isalnum(bank[i]);
    }
    std::string report = "Reading Rufz data QRX.\n" + std::to_string(lines) + " Callsign read\nReal Rufz mode " +
                         (any_callsign ? "enabled\n" : "disabled\n");
    fuzz::check(m.console == report, "the report counts the line feeds stored and tells whether a call sign came");
    fuzz::check(settings.callsign_bank_ready == (any_callsign ? -1 : 0),
                "the bank stays ready when it holds a call sign (a line with a letter or figure), only then");
    return 0;
}
