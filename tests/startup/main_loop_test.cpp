// The main loop: the speed rule of a test series, and the loop as the user meets it in the
// whole program (menu, quitting, the document saved and loaded again).
#include <gtest/gtest.h>

#include <vector>

#include "src/startup/main_loop.h"
#include "src/shared/settings.h"
#include "tests/support/key_script.h"
#include "tests/support/trainer_fixture.h"
#include "tests/support/trainer_run.h"

using namespace trainer_fixture;

namespace {

struct SeriesCase {
    int16_t start_speed;
    std::vector<int16_t> results;   // of the runs, in order; the series must end on the last
    std::vector<int16_t> speeds;    // speed at each run
    int16_t end_speed;
};

std::vector<int16_t> series_results;
std::vector<int16_t> series_speeds;

int16_t scripted_test() {
    series_speeds.push_back(settings.speed);
    if (series_speeds.size() > series_results.size()) return 1;  // a runaway series ends here
    return series_results[series_speeds.size() - 1];
}

class TestSeries : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(TestSeries, SpeedFollowsResults) {
    const SeriesCase& c = GetParam();
    settings.speed = c.start_speed;
    series_results = c.results;
    series_speeds.clear();
    run_test_series(scripted_test);
    EXPECT_EQ(series_speeds, c.speeds);
    EXPECT_EQ(settings.speed, c.end_speed);
}

INSTANTIATE_TEST_SUITE_P(
    Results, TestSeries,
    ::testing::Values(SeriesCase{990, {0, 0}, {990, 1000}, 1000},         // ends by itself after 1000
                      SeriesCase{50, {-2, 1}, {50, 50}, 50},              // not below 50
                      SeriesCase{200, {-1, 0, 1}, {200, 200, 210}, 210},
                      SeriesCase{200, {0, 0, -2, 1}, {200, 210, 220, 210}, 210},
                      SeriesCase{300, {7, -3, 1}, {300, 300, 300}, 300},  // other values: same speed
                      SeriesCase{995, {0}, {995}, 1000},
                      SeriesCase{1000, {1}, {1000}, 1000}),
    // From the speed and the results: "From200Results0And0Minus2And1".
    [](const auto& info) {
        std::string name = "From" + std::to_string(info.param.start_speed) + "Results";
        for (size_t i = 0; i < info.param.results.size(); ++i) {
            int16_t r = info.param.results[i];
            name += (i ? "And" : "") + std::string(r < 0 ? "Minus" : "") + std::to_string(r < 0 ? -r : r);
        }
        return name;
    });

TEST(MainLoop, MenuThenF10EndsTheProgramWithoutSaving) {
    pc::TestMachine m;
    m.time_limit_ns = 600ull * 1000000000u;
    type(m, {F1, ESC, 'A', 'B', F1, F10});
    EXPECT_EQ(run_trainer(m, {}, false), 0);
    EXPECT_EQ(m.keys_pending(), 0u);
    EXPECT_FALSE(m.file_exists("UNTITLED.TXT"));
}

TEST(MainLoop, TypedCopySavedOnQuitAndShownAgainAtTheNextStart) {
    pc::TestMachine m;
    m.time_limit_ns = 600ull * 1000000000u;
    type_from(m, 4000000000u);
    type_text(m, "ABCDE");
    type(m, {F1});
    type_from(m, 4500000000u);  // the editor takes one key per tick: menu keys come later
    for (int i = 1; i < 16; ++i) press(m, DOWN);  // AutoSpace off first
    type(m, {ENTER, UP, UP, UP, UP, UP, UP, UP, UP, UP, UP, UP, UP, ENTER});
    type_later(m, "Y");
    EXPECT_EQ(run_trainer(m, {"copy"}, false), 0);
    EXPECT_EQ(m.read_file("MORZ.INI"), "?/,.=*\r\n0\r\n");
    std::string saved = m.read_file("COPY.TXT");
    ASSERT_EQ(saved.size(), 43u);
    EXPECT_EQ(saved.substr(0, 7), "  ABCDE");
    EXPECT_EQ(saved.substr(40), "\xB3\r\n");

    // Started again, the document's last line stands on row 1 with the cursor on it.
    pc::TestMachine again;
    again.write_file("COPY.TXT", "first\r\nsecond\r\n" + saved);
    again.write_file("MORZ.INI", m.read_file("MORZ.INI"));
    again.time_limit_ns = 20ull * 1000000000u;  // stopped while it runs, screen as shown
    EXPECT_EQ(run_trainer(again, {"COPY"}, false), kStillRunning);
    EXPECT_EQ(screen_text(1, 0, 41), saved.substr(0, 41));
    EXPECT_EQ(screen_text(2, 0, 41), std::string(40, ' ') + "\xB3");
    EXPECT_EQ(screen_text(0, 0, 8), "    3: 1");
    EXPECT_EQ(screen_text(0, 42, 6), "AS Off");
    EXPECT_EQ(screen_text(0, 67, 12), "COPY.TXT    ");
}

}  // namespace

namespace {

TEST(MainLoop, MenuKeyDimmedWhileATestSeriesRuns) {
    pc::TestMachine m;
    m.time_limit_ns = 8ull * 1000000000u;  // stopped while the first test is being sent
    type_from(m, 4000000000u);
    type(m, {F1, ENTER});
    EXPECT_EQ(run_trainer(m, {}, false), kStillRunning);
    EXPECT_EQ(screen_text(24, 4, 7), "F1:Menu");
    EXPECT_EQ(screen_attr(24, 4), 0x07);
    EXPECT_EQ(screen_attr(24, 12), 0x70);
}

}  // namespace

namespace {

TEST(MainLoop, LongDocumentNameStaysOnTheTopLine) {
    pc::TestMachine m;
    m.time_limit_ns = 5ull * 1000000000u;
    EXPECT_EQ(run_trainer(m, {"ABCDEFGHIJK.TXT"}, false), kStillRunning);
    EXPECT_EQ(screen_text(0, 67, 13), "ABCDEFGHIJK.T");
    EXPECT_EQ(screen_text(1, 0, 2), "  ");  // the new document's first line is blank
}

}  // namespace

namespace {

TEST(MainLoop, TopLineShowsTheDocumentCapacityOfTheMemoryPlan) {
    struct Case {
        pc::XmsMode xms;
        bool bank_file;
        const char* want;
    };
    // Without the call-sign file a conventional document grows into the bank's memory.
    for (const Case& c : {Case{pc::XmsMode::on, true, "RR On  ML 13100"}, Case{pc::XmsMode::off, true, "RR On  ML 1534 "},
                          Case{pc::XmsMode::off, false, "RR Off ML 2558 "}}) {
        pc::MachineConfig config;
        config.xms = c.xms;
        pc::TestMachine m(config);
        if (c.bank_file) m.write_file("rufzfile.dta", "DL1ABC\r\nG4XYZ\r\n");
        m.time_limit_ns = 5ull * 1000000000u;
        EXPECT_EQ(run_trainer(m, {}, false), kStillRunning);
        EXPECT_EQ(screen_text(0, 49, 15), c.want);
    }
}

}  // namespace
