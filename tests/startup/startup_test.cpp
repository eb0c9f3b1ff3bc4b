// Start-up as the user sees it: the report lines of the memory plan, the call-sign bank and the
// timer, for each kind of memory the machine offers.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "src/shared/callsign_bank.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"
#include "tests/support/trainer_run.h"

namespace {

// The console lines after the banner, with the timer count replaced by N.
std::vector<std::string> report_lines(const std::string& console) {
    std::vector<std::string> lines;
    std::istringstream in(console);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (n++ < 4) continue;  // title, two credit lines, empty line
        // The count comes from a measurement, so it cannot be compared literally. The pattern must
        // match the whole line; other lines pass through unchanged.
        lines.push_back(std::regex_replace(line, std::regex("^Timer Count=[0-9]+$"), "Timer Count=N"));
    }
    return lines;
}

pc::MachineConfig memory(pc::XmsMode xms, uint32_t free = pc::kDefaultConventionalFree) {
    pc::MachineConfig c;
    c.xms = xms;
    c.conventional_free = free;
    return c;
}

// Three calls, which is why the plans that read this file expect "3 Callsign read".
const char* const kCalls = "dl1abc\r\nw1aw\r\nja1xyz\r\n";
// The two lines are also used apart: a bank file that exists but holds no call signs gives only
// the second.
const std::string kBankMissing[] = {"Can't find 'rufzfile.dta'", "Real Rufz mode disabled"};
// The test machine has no sound board: the seven probes find nothing.
const std::string kNoBoard[] = {"", "Can't find Sound board."};

}  // namespace

TEST(StartUp, BannerComesFirstAndNormalEndIsZero) {
    pc::TestMachine m;
    EXPECT_EQ(run_trainer(m, {}), 0);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(m.console.rfind("MOR Trainer Ver 1.21\n", 0), 0u);
    std::istringstream in(m.console);
    std::string line;
    for (int i = 0; i < 4; ++i) std::getline(in, line);
    EXPECT_EQ(line, "");  // the second credit line is followed by an empty line
}

// One kind of machine and what must come of it. The lines are compared as a whole list, so an
// extra, absent or misplaced report line fails the case.
struct PlanCase {
    const char* name;
    pc::MachineConfig config;
    const char* bank_file;  // nullptr: none
    std::vector<std::string> lines;
    // With the store in conventional memory the expected numbers fit 80 bytes a line, less two
    // lines: 200 * 1024 / 80 - 2 = 2558, and 100000 / 80 - 2 = 1248.
    int16_t document_lines;
    // 0 when the document is in XMS, -1 when it is in conventional memory, also after a driver was
    // found but refused the request.
    int16_t store_in_conventional;
};

class MemoryPlan : public testing::TestWithParam<PlanCase> {};

TEST_P(MemoryPlan, ReportsAndSizes) {
    const PlanCase& c = GetParam();
    pc::TestMachine m(c.config);
    if (c.bank_file) m.write_file("RUFZFILE.DTA", c.bank_file);
    EXPECT_EQ(run_trainer(m, {}), 0);
    EXPECT_EQ(report_lines(m.console), c.lines);
    // line_store is program-wide and not part of the machine, so it has to be read after this run
    // and before another one starts.
    EXPECT_EQ(line_store.document_lines, c.document_lines);
    EXPECT_EQ(line_store.store_in_conventional, c.store_in_conventional);
}

// The plans differ in who gets the memory. Without XMS the editor and the bank share the
// conventional memory, and when the bank turns out to be useless the editor grows from 120K to
// 200K, which takes the document from 1534 to 2558 lines. With only 100000 bytes free the editor
// takes 97K, and both the bank and the later line buffer fail. The last argument makes the plan's
// name part of the test's name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Plans, MemoryPlan,
    testing::Values(
        PlanCase{"XmsGranted", memory(pc::XmsMode::on), kCalls,
                 {"XMS Ver 3.00 found.", "1024K byte allocated for the editor.", "200Kbytes allocated for Callsign Bank",
                  "Timer Count=N", "System timer mode=3", "Reading Rufz data QRX.", "3 Callsign read",
                  "Real Rufz mode enabled", kNoBoard[0], kNoBoard[1]},
                 13100, 0},
        PlanCase{"XmsGrantedBankMissing", memory(pc::XmsMode::on), nullptr,
                 {"XMS Ver 3.00 found.", "1024K byte allocated for the editor.", "200Kbytes allocated for Callsign Bank",
                  "Timer Count=N", "System timer mode=3", kBankMissing[0], kBankMissing[1], kNoBoard[0], kNoBoard[1]},
                 13100, 0},
        PlanCase{"NoDriver", memory(pc::XmsMode::off), kCalls,
                 {"Can't find XMS driver(HIMEM.SYS).", "120Kbytes conventional memory allocated",
                  "119Kbytes allocated for Callsign Bank", "Timer Count=N", "System timer mode=3",
                  "Reading Rufz data QRX.", "3 Callsign read", "Real Rufz mode enabled", kNoBoard[0], kNoBoard[1]},
                 1534, -1},
        PlanCase{"NoDriverBankMissingRegrowsEditor", memory(pc::XmsMode::off), nullptr,
                 {"Can't find XMS driver(HIMEM.SYS).", "120Kbytes conventional memory allocated",
                  "119Kbytes allocated for Callsign Bank", "Timer Count=N", "System timer mode=3", kBankMissing[0],
                  kBankMissing[1], "200Kbytes conventional memory reallocated", kNoBoard[0], kNoBoard[1]},
                 2558, -1},
        PlanCase{"NoDriverBankWithoutCallsignsRegrowsEditor", memory(pc::XmsMode::off), "\r\n",
                 {"Can't find XMS driver(HIMEM.SYS).", "120Kbytes conventional memory allocated",
                  "119Kbytes allocated for Callsign Bank", "Timer Count=N", "System timer mode=3",
                  "Reading Rufz data QRX.", "1 Callsign read", kBankMissing[1],
                  "200Kbytes conventional memory reallocated", kNoBoard[0], kNoBoard[1]},
                 2558, -1},
        PlanCase{"DriverRefuses", memory(pc::XmsMode::refuse), kCalls,
                 {"XMS Ver 3.00 found.", "XMS allocation error", "119Kbytes conventional memory allocated",
                  "119Kbytes allocated for Callsign Bank", "Timer Count=N", "System timer mode=3",
                  "Reading Rufz data QRX.", "3 Callsign read", "Real Rufz mode enabled", kNoBoard[0], kNoBoard[1]},
                 1533, -1},
        PlanCase{"LittleMemoryLeavesNoBank", memory(pc::XmsMode::off, 100000), kCalls,
                 {"Can't find XMS driver(HIMEM.SYS).", "97Kbytes conventional memory allocated",
                  "Can't allocate memory for Callsign Bank", "Real Rufz mode disabled", "Timer Count=N",
                  "System timer mode=3", kNoBoard[0], kNoBoard[1], "Line buffer allocation error"},
                 1248, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The exact comparison also shows that start-up stops there: no bank, timer or sound board line
// follows the error. The status is still 0, so a caller can tell this end from a normal one only
// by the console.
TEST(StartUp, NoMemoryForTheEditorEndsWithStatusZero) {
    pc::TestMachine m(memory(pc::XmsMode::off, 0));
    EXPECT_EQ(run_trainer(m, {}), 0);
    EXPECT_EQ(report_lines(m.console),
              (std::vector<std::string>{"Can't find XMS driver(HIMEM.SYS).", "Conventional memory allocation error"}));
}

TEST(StartUp, XmsVersionShownInBcd) {
    // The high byte is the major version and the low byte holds two decimal digits, one in each
    // half: 0x0312 reads as 3.12, not as 3.18.
    for (auto [version, text] : {std::pair{0x0300, "XMS Ver 3.00 found."}, std::pair{0x0200, "XMS Ver 2.00 found."},
                                 std::pair{0x0312, "XMS Ver 3.12 found."}}) {
        pc::MachineConfig c;
        c.xms_version = uint16_t(version);
        pc::TestMachine m(c);
        run_trainer(m, {});
        // at() throws on an empty report, which fails the test instead of reading past the end.
        EXPECT_EQ(report_lines(m.console).at(0), text);
    }
}

TEST(StartUp, ModeTwoTimerIsFoundAndPauseLastsTwoSeconds) {
    // About one second of calibration, 1.4 of probing for a sound board and two of pause, then
    // the main screen with its top line.
    for (auto [limit_ns, drawn] : {std::pair{4'300'000'000ull, false}, std::pair{4'500'000'000ull, true}}) {
        // Each limit needs a machine of its own, since a run starts from the machine's beginning.
        pc::MachineConfig c;
        c.pit_mode = 2;
        pc::TestMachine m(c);
        m.time_limit_ns = limit_ns;
        EXPECT_EQ(run_trainer(m, {}, false), kStillRunning);
        auto lines = report_lines(m.console);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "System timer mode=2"), lines.end());
        // Attribute 0x70 in the top left cell is the sign that the top line is drawn; comparing
        // with drawn checks its absence in the shorter run too.
        EXPECT_EQ(m.video().attr_at(0, 0) == 0x70, drawn) << limit_ns;
    }
}

// Two machines are needed: one is stopped in the middle of start-up, where Break must be off, and
// the other runs to its end, where it must work again.
TEST(StartUp, BreakIsIgnoredUntilShutDown) {
    pc::TestMachine m;
    m.time_limit_ns = 500'000'000;  // stops inside the calibration
    EXPECT_EQ(run_trainer(m, {}), kStillRunning);
    EXPECT_TRUE(m.break_ignored());
    pc::TestMachine done;
    EXPECT_EQ(run_trainer(done, {}), 0);
    EXPECT_FALSE(done.break_ignored());
}

// Runs with and without XMS, because the document's memory is released in a different way for
// each.
TEST(StartUp, ShutDownFreesTheMemoryAndLeavesASilentBlankScreen) {
    for (auto mode : {pc::XmsMode::off, pc::XmsMode::on}) {
        pc::TestMachine m(memory(mode));
        m.write_file("rufzfile.dta", "dl1abc\n");
        EXPECT_EQ(run_trainer(m, {}), 0);
        // Only the small blocks that live until the program ends (windows, the line buffer) remain.
        for (auto [seg, paragraphs] : m.memory().blocks()) EXPECT_LT(paragraphs, 1024) << seg;
        EXPECT_EQ(m.xms().handles(), 0u);
        // Bits 0 and 1 of port 61h are the gate of timer channel 2 and the speaker data; with both
        // clear the speaker is silent.
        EXPECT_EQ(m.port61() & 3, 0);
        // Integer division gives a divisor of 1590.
        EXPECT_EQ(m.pit().counter2_divisor(), 1193060 / 750);  // the tone is left at 750 Hz, off
        EXPECT_EQ(m.video().cursor_row(), 0);
        EXPECT_EQ(m.video().cursor_start(), 6);
        EXPECT_EQ(m.video().cursor_end(), 7);
        for (int row = 0; row < 25; ++row) {
            // Character and attribute are joined into one word: a space (0x20) in attribute 0x07
            // is 0x0720. ASSERT stops at the first wrong cell, so a bad screen does not give 2000
            // messages.
            for (int col = 0; col < 80; ++col) ASSERT_EQ(m.video().char_at(row, col) | m.video().attr_at(row, col) << 8, 0x0720);
        }
    }
}
