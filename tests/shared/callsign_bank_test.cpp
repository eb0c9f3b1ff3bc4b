// Loading "rufzfile.dta" into the bank: text mode, upper case, the count of lines, the limit.
#include <gtest/gtest.h>

#include "src/shared/callsign_bank.h"
#include "src/shared/settings.h"
#include "tests/support/trainer_run.h"

namespace {
// Reads the bank byte by byte up to bank_size, so a zero byte inside the text is kept and does not
// end the string.
std::string bank_text() {
    std::string s;
    for (int32_t i = 0; i < callsign_bank.bank_size; ++i) s.push_back(char(bank_byte(i)));
    return s;
}
// Asks for a line end on both sides, so "1 Callsign read" is not found inside "11 Callsign read".
// A line at the very start of the console output would not match either.
bool printed(const pc::TestMachine& m, const std::string& line) {
    return m.console.find("\n" + line + "\n") != std::string::npos;
}
}  // namespace

// One file content with the bank text and line count expected from it. The count follows the line
// ends: "dl1abc\nw1aw" stores both call signs but counts 1.
struct BankCase {
    const char* name;
    std::string file;
    std::string bank;
    int count;
    bool enabled = true;  // false: no call sign (no line with a letter or figure)
};

class BankLoad : public testing::TestWithParam<BankCase> {};

TEST_P(BankLoad, StoresTextAndCountsLines) {
    const BankCase& c = GetParam();
    pc::TestMachine m;
    m.write_file("rufzfile.dta", c.file);
    ASSERT_EQ(run_trainer(m, {}), 0);
    EXPECT_TRUE(printed(m, std::to_string(c.count) + " Callsign read")) << m.console;
    EXPECT_TRUE(printed(m, c.enabled ? "Real Rufz mode enabled" : "Real Rufz mode disabled")) << m.console;
    // The opposite word must be missing, so the program cannot have reported both modes.
    EXPECT_EQ(m.console.find(c.enabled ? "disabled" : "enabled"), std::string::npos) << m.console;
    EXPECT_EQ(m.console.find("Can't find 'rufzfile.dta'"), std::string::npos);
    EXPECT_EQ(settings.callsign_bank_ready, c.enabled ? -1 : 0);
    // Without a call sign the bank's content is not compared, so the bank field of those cases has
    // no effect.
    if (c.enabled) {
        EXPECT_EQ(bank_text(), c.bank);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BankLoad,
    testing::Values(BankCase{"ThreeCrLfLines", "ab1cde\r\nfg2hij\r\nkl3mno\r\n", "AB1CDE\nFG2HIJ\nKL3MNO\n", 3},
                    BankCase{"LastLineWithoutEnd", "dl1abc\nw1aw", "DL1ABC\nW1AW", 1},
                    BankCase{"Empty", "", "", 0, false},
                    BankCase{"OneLineEnd", "\n", "", 1, false},
                    BankCase{"OneLetterWithoutEnd", "k", "K", 0},
                    BankCase{"BlankLinesOnly", " \r\n\t\r\n\r\r\n", "", 3, false},
                    BankCase{"CtrlZEndsTheFile", "dl1abc\r\n\x1Aw1aw\r\n", "DL1ABC\n", 1},
                    BankCase{"LoneCarriageReturnStays", "a\rb\r\n", "A\rB\n", 1},
                    BankCase{"OtherBytesUnchanged", std::string("\xE4x\0y\n", 5), std::string("\xE4X\0Y\n", 5), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BankLoad, FileLargerThanTheBankStopsAtTheLimit) {
    pc::MachineConfig c;
    // 8016 bytes hold 100 whole units of 80. The limit of 7920 is 99 of them, one unit less than
    // was obtained.
    c.conventional_free = 8000 + 16;  // the bank gets 100 units: a limit of 7920 bytes
    pc::TestMachine m(c);
    std::string file;
    while (file.size() < 10000) file += "abcdefg\n";
    m.write_file("rufzfile.dta", file);
    ASSERT_EQ(run_trainer(m, {}), 0);
    EXPECT_EQ(callsign_bank.bank_limit, 7920);
    EXPECT_EQ(callsign_bank.bank_size, 7919);
    EXPECT_TRUE(printed(m, "990 Callsign read")) << m.console;  // 7920 bytes hold 990 whole lines
    EXPECT_EQ(bank_text().substr(0, 16), "ABCDEFG\nABCDEFG\n");
}

TEST(BankLoad, NameIsFoundWithoutRegardToCase) {
    pc::TestMachine m;
    m.write_file("RUFZFILE.DTA", "k1abc\n");
    ASSERT_EQ(run_trainer(m, {}), 0);
    EXPECT_EQ(bank_text(), "K1ABC\n");
}
