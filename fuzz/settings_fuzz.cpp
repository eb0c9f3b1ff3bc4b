// libFuzzer target for the settings file "MORZ.INI": any bytes are read and repaired into an
// alias of exactly six characters whose six values are those characters; what is then written
// reads back to the same settings and is written again byte for byte (a fixed point).
#include <cstring>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "src/startup/program_state.h"
#include "src/shared/settings.h"

namespace {

struct Read {
    std::string alias;
    int16_t auto_space;
};

Read read_and_repair() {
    read_settings_file();
    apply_key_alias();
    fuzz::check(std::strlen(settings.key_alias) == 6, "the alias has six characters");
    const auto* a = reinterpret_cast<const signed char*>(settings.key_alias);
    const int16_t values[6] = {aliases.alias_question, aliases.alias_slash, aliases.alias_comma,
                               aliases.alias_period, aliases.alias_equals, aliases.alias_star};
    for (int i = 0; i < 6; ++i) fuzz::check(values[i] == a[i], "each alias value is its character");
    return {settings.key_alias, settings.auto_space};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    pc::TestMachine& m = fuzz::machine();
    fuzz::fresh_start();
    // The first byte chooses the AutoSpace value held before the read (a file without a number
    // keeps it).
    if (size == 0) return 0;
    int16_t before = int16_t(int8_t(data[0]));
    m.write_file("MORZ.INI", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    settings.auto_space = before;
    Read first = read_and_repair();
    write_settings_file();
    const std::string written = m.read_file("MORZ.INI");

    program_state_reset();
    settings.auto_space = int16_t(before ^ 0x5A5A);  // the written file must carry its own value
    Read second = read_and_repair();
    fuzz::check(second.alias == first.alias, "the alias reads back");
    fuzz::check(second.auto_space == first.auto_space, "AutoSpace reads back");
    write_settings_file();
    fuzz::check(m.read_file("MORZ.INI") == written, "the file is written again byte for byte");
    return 0;
}
