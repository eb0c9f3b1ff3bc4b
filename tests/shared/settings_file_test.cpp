// "MORZ.INI": the key alias string and AutoSpace, read, repaired and written.
#include <gtest/gtest.h>

#include "src/shared/settings.h"
#include <cstring>

#include "pc/test/test_machine.h"
#include "tests/support/trainer_fixture.h"

namespace {
struct Fixture {
    pc::TestMachine m;
    Fixture() {
        trainer_fixture::install(m);
    }
};
}  // namespace

// A file content and the settings expected after reading it and applying the alias. An alias that
// is not six characters long gives way to "?/,.=*", while a second line that is missing or no
// number leaves AutoSpace at -1.
struct IniCase {
    const char* name;
    const char* file;  // nullptr: no file
    const char* alias;
    int16_t auto_space;
};

class SettingsRead : public testing::TestWithParam<IniCase> {};

TEST_P(SettingsRead, GivesAliasAndAutoSpace) {
    const IniCase& c = GetParam();
    Fixture f;
    if (c.file) f.m.write_file("MORZ.INI", c.file);
    read_settings_file();
    // The repair of a bad alias belongs to this call, so it has to run before the alias is
    // compared.
    apply_key_alias();
    EXPECT_STREQ(settings.key_alias, c.alias);
    EXPECT_EQ(settings.auto_space, c.auto_space);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsRead,
    testing::Values(IniCase{"Missing", nullptr, "?/,.=*", -1}, IniCase{"Written", "QWERTY\r\n0\r\n", "QWERTY", 0},
                    IniCase{"On", "?/,.=*\r\n1\r\n", "?/,.=*", 1}, IniCase{"Initial", "?/,.=*\n-1\n", "?/,.=*", -1},
                    IniCase{"SevenCharacters", "ABCDEFG\r\n0\r\n", "?/,.=*", 0},
                    IniCase{"OnlyTheFirstLine", "ZXCVBN\r\n", "ZXCVBN", -1},
                    IniCase{"ShortAlias", "AB\r\n0\r\n", "?/,.=*", 0},
                    IniCase{"SecondLineNotANumber", "ZXCVBN\r\nyes\r\n", "ZXCVBN", -1},
                    IniCase{"Empty", "", "?/,.=*", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsRead, AliasValuesAreSignExtended) {
    Fixture f;
    // The literal is split because d, e and f would otherwise be read as more digits of \x82.
    f.m.write_file("morz.ini", "ab\x82" "def\r\n0\r\n");  // found without regard to case
    read_settings_file();
    apply_key_alias();
    EXPECT_EQ(aliases.alias_question, 'a');
    // The byte 0x82 becomes -126 in the 16-bit field, not 130.
    EXPECT_EQ(aliases.alias_comma, int16_t(int8_t(0x82)));
    EXPECT_EQ(aliases.alias_star, 'f');
}

TEST(SettingsWrite, TwoLinesInTextMode) {
    Fixture f;
    f.m.write_file("morz.ini", "old\r\n1\r\n");
    read_settings_file();
    std::strcpy(settings.key_alias, "AB");  // a short alias typed in the menu is written as it is
    settings.auto_space = 0;
    write_settings_file();
    EXPECT_EQ(f.m.read_file("morz.ini"), "AB\r\n0\r\n");  // the existing file, not a second one
    EXPECT_FALSE(f.m.file_exists("MORZ.INI"));
    apply_key_alias();
    EXPECT_STREQ(settings.key_alias, "?/,.=*");
    // The repair changes the alias in memory only; the file keeps "AB" until the settings are
    // written again.
    EXPECT_EQ(f.m.read_file("morz.ini"), "AB\r\n0\r\n");
}

TEST(SettingsWrite, NewFileTakesTheProgramsSpelling) {
    Fixture f;
    // There is no file yet, so this leaves the default alias, which the write below then stores.
    read_settings_file();
    settings.auto_space = 1;
    write_settings_file();
    EXPECT_EQ(f.m.read_file("MORZ.INI"), "?/,.=*\r\n1\r\n");
}
