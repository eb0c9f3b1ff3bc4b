// The charts drawn by gnuplot from a small record: each chart's axes as its tick labels show
// them, its points and cells; the picture file as a real PNG or SVG of the five; and gnuplot
// missing, failing, hanging or not reading, each a clear failure.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

#include "tests/progress/chart_record.h"
#include "tests/progress/png_pixels.h"
#include "tests/progress/svg_labels.h"
#include "tools/progress/chart_axes.h"
#include "tools/progress/charts.h"
#include "tools/progress/gnuplot.h"

using namespace progress;
using svg_labels::cb_tics;
using svg_labels::x_tics;
using svg_labels::y_tics;
using Strings = std::vector<std::string>;

namespace {

// The fills of the polygons gnuplot drew for a plot (not its colour box), by colour.
std::map<std::string, int> cell_fills(const std::string& svg) {
    size_t from = svg.find("id=\"gnuplot_plot_1\"");
    size_t to = svg.find("</g>\n\t</g>", from);
    std::map<std::string, int> fills;
    if (from == std::string::npos || to == std::string::npos) return fills;
    std::string plot = svg.substr(from, to - from);
    static const std::regex kFill(R"(<polygon fill = '(rgb\([ 0-9,]+\))')");
    for (std::sregex_iterator i(plot.begin(), plot.end(), kFill), end; i != end; ++i) ++fills[(*i)[1]];
    return fills;
}

const Strings kDates = {"2026-01-05", "2026-01-10", "2026-01-15", "2026-01-21", "2026-01-26"};

}  // namespace

TEST(ChartAxes, RoundStepsHoldTheValuesAndTheDatesRunFromFirstToLast) {
    struct Case {
        double lo, hi, min_step, want_lo, want_hi, want_step;
    } cases[] = {
        {92.5, 157.5, 1, 80, 160, 20},  // speeds with room at both ends
        {0, 23.3, 1, 0, 25, 5},        // an error rate in %
        {0, 100, 1, 0, 100, 20},
        {0, 3, 1, 0, 3, 1},            // whole characters of lag, never half ones
        {-1, 4, 1, -1, 4, 1},
        {100, 100, 1, 90, 110, 5},     // one value: widened by a tenth each way
        {0, 0, 1, -1, 1, 1},
    };
    for (const Case& c : cases) {
        Axis a = round_axis(c.lo, c.hi, c.min_step);
        EXPECT_EQ(a.lo, c.want_lo) << c.lo << " to " << c.hi;
        EXPECT_EQ(a.hi, c.want_hi) << c.lo << " to " << c.hi;
        EXPECT_EQ(a.step, c.want_step) << c.lo << " to " << c.hi;
        EXPECT_LE((a.hi - a.lo) / a.step, 5.0);
    }

    const int32_t first = 29460120, last = first + 21 * 24 * 60;  // 2026-01-05 10:00, three weeks on
    TimeAxis t = time_axis(first, last);
    ASSERT_EQ(t.tics.size(), 5u);
    EXPECT_EQ(t.tics.front(), int64_t(first) * 60);
    EXPECT_EQ(t.tics.back(), int64_t(last) * 60);
    EXPECT_LT(t.lo, t.tics.front());
    EXPECT_GT(t.hi, t.tics.back());
    EXPECT_FALSE(t.time_of_day);
    TimeAxis one = time_axis(first, first);  // a single test: one tic, a range around it
    EXPECT_EQ(one.tics, std::vector<int64_t>{int64_t(first) * 60});
    EXPECT_LT(one.lo, one.hi);
    EXPECT_TRUE(one.time_of_day);
}

TEST_F(ChartRecord, EachPageChartShowsItsDataOnAxesSetFromIt) {
    ASSERT_EQ(record.tests.size(), 4u);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(page_charts(record, summary, svgs, error)) << error;
    ASSERT_EQ(svgs.size(), size_t(CHART_COUNT));
    for (const std::string& svg : svgs) {
        EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
        EXPECT_EQ(svg.find("<script"), std::string::npos);
        EXPECT_EQ(svg.find("data:"), std::string::npos);  // nothing the page's policy would block
    }

    // Speed: the dates of the first and last test at the ends, the speeds with room around
    // them, the error rates from 0 to the highest (20 %) as colours; three rated points and
    // the never checked test apart.
    const std::string& speed = svgs[0];
    EXPECT_EQ(x_tics(speed), kDates);
    EXPECT_EQ(y_tics(speed), (Strings{"80", "100", "120", "140", "160"}));
    EXPECT_EQ(cb_tics(speed), (Strings{"0", "5", "10", "15", "20"}));
    EXPECT_EQ(svg_labels::count(speed, "gpPt6' transform"), 3u);
    EXPECT_NE(speed.find("<text>never checked</text>"), std::string::npos);
    EXPECT_GE(svg_labels::count(speed, "gpPt5' transform"), 1u);

    // Error rate by band: a band each of 20 speeds, the medians up to 20 %.
    const std::string& bands = svgs[1];
    EXPECT_EQ(x_tics(bands), kDates);
    EXPECT_EQ(y_tics(bands), (Strings{"0", "5", "10", "15", "20"}));
    for (const char* band : {"100-119", "120-139", "140-159"})
        EXPECT_NE(bands.find(std::string("<text>") + band + "</text>"), std::string::npos) << band;

    // Lag: two tests have one (A1, A3), from 0 up.
    const std::string& lag = svgs[2];
    EXPECT_EQ(x_tics(lag), kDates);
    EXPECT_EQ(y_tics(lag), (Strings{"0", "1", "2", "3"}));
    EXPECT_EQ(svg_labels::count(lag, "gpPt6' transform"), 2u);

    // Characters: the three wrong ones first (a third each), then the rest in code order.
    const std::string& chars = svgs[3];
    EXPECT_EQ(x_tics(chars), (Strings{"C", "I", "J", "A", "B", "D", "E", "F", "G", "H"}));
    EXPECT_EQ(y_tics(chars), (Strings{"0", "10", "20", "30", "40"}));

    // Confusions: C and J copied as X, nothing copied for I; each once, the top of the scale.
    const std::string& heat = svgs[4];
    EXPECT_EQ(x_tics(heat), (Strings{"X", "none"}));
    EXPECT_EQ(y_tics(heat), (Strings{"J", "I", "C"}));  // bottom up: C at the top
    EXPECT_EQ(cb_tics(heat), (Strings{"0", "1"}));
    std::map<std::string, int> fills = cell_fills(heat);
    EXPECT_EQ(fills["rgb(179,   0,   0)"], 3);
    EXPECT_EQ(fills["rgb(255, 255, 255)"], 3);
}

TEST_F(RecordDirectory, OneNeverCheckedTestStillGivesFiveChartsThatSaySoWhereThereIsNothing) {
    using namespace document_builder;
    write("ONE.TXT", document({header(130, "260105 1000"), line("", groups("ABCDE"))}));
    TrainingRecord record = read();
    ASSERT_EQ(record.tests.size(), 1u);
    Summary summary = summarise(record, 0.05);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(page_charts(record, summary, svgs, error)) << error;
    EXPECT_EQ(x_tics(svgs[0]), Strings{"2026-01-05"});  // one tic, with its time of day below
    EXPECT_NE(svgs[0].find("<text>10:00</text>"), std::string::npos);
    EXPECT_EQ(y_tics(svgs[0]), (Strings{"120", "125", "130", "135", "140"}));
    EXPECT_NE(svgs[0].find("<text>never checked</text>"), std::string::npos);
    const char* nothing[] = {nullptr, "No checked test", "No test with a typing lag", "No character checked",
                             "No character copied wrong"};
    for (int chart = 1; chart < CHART_COUNT; ++chart)
        EXPECT_NE(svgs[size_t(chart)].find(std::string("<text>") + nothing[chart] + "</text>"), std::string::npos)
            << chart;
    EXPECT_TRUE(write_chart_file(path("one.png"), record, summary, error)) << error;
}

TEST_F(ChartRecord, CharactersFromDocumentsReachTheScriptOnlyAsEscapes) {
    // A sent quote copied as a backslash: both would be gnuplot syntax if written as they are.
    using namespace document_builder;
    write("QUOTES.TXT", document({header(100, "260127 1000", "A1", "E1/5"), line("AB\\DE", "AB\"DE")}));
    record = read();
    summary = summarise(record, 0.05);
    std::string script = page_chart_script(record, summary, 4);
    EXPECT_NE(script.find("\\042"), std::string::npos);
    EXPECT_NE(script.find("\\134"), std::string::npos);
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(page_charts(record, summary, svgs, error)) << error;
    EXPECT_EQ(x_tics(svgs[4]), (Strings{"X", "\\", "none"}));
    EXPECT_EQ(y_tics(svgs[4]), (Strings{"J", "I", "C", "\""}));
    // No name of a document in any script.
    for (int chart = 0; chart < CHART_COUNT; ++chart)
        EXPECT_EQ(page_chart_script(record, summary, chart).find("TXT"), std::string::npos);
    EXPECT_EQ(chart_file_script(record, summary, ChartFormat::svg).find(dir), std::string::npos);
}

TEST_F(ChartRecord, TheChartFileIsAPngOrSvgOfTheFiveCharts) {
    std::string error;
    ASSERT_TRUE(write_chart_file(path("charts.png"), record, summary, error)) << error;
    std::string png = slurp(path("charts.png"));
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    RgbPicture picture;
    ASSERT_TRUE(read_png(png, picture));
    EXPECT_EQ(picture.width, uint32_t(CHART_FILE_WIDTH));
    EXPECT_EQ(picture.height, uint32_t(CHART_FILE_HEIGHT));
    // Each panel holds lines and text, and data in colour.
    uint32_t top = 0;
    for (int chart = 0; chart < CHART_COUNT; ++chart) {
        uint32_t bottom = top + uint32_t(CHART_FILE_PANEL_HEIGHTS[chart]);
        Ink n = ink(picture, 0, top, picture.width, bottom);
        EXPECT_GT(n.dark, 2000u) << "chart " << chart;
        EXPECT_GT(n.coloured, 30u) << "chart " << chart;
        top = bottom;
    }
    EXPECT_EQ(top, picture.height);

    ASSERT_TRUE(write_chart_file(path("charts.SVG"), record, summary, error)) << error;
    std::string svg = slurp(path("charts.SVG"));
    EXPECT_EQ(svg_labels::count(svg, "<svg"), 1u);
    EXPECT_NE(svg.find("width=\"" + std::to_string(CHART_FILE_WIDTH) + "\" height=\"" +
                       std::to_string(CHART_FILE_HEIGHT) + "\""),
              std::string::npos);
    size_t at = 0;
    for (int chart = 0; chart < CHART_COUNT; ++chart) {
        size_t title = svg.find("<text>" + chart_title(chart, summary) + "</text>", at);
        EXPECT_NE(title, std::string::npos) << "chart " << chart << " missing or out of order";
        at = title == std::string::npos ? at : title;
    }
    // Each chart forgets the one before: the heat map's sent characters, the speeds, the band keys.
    for (const char* text : {"<text>none</text>", "<text> 160</text>", "<text>140-159</text>", "<text>2026-01-26</text>"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
}

TEST_F(ChartRecord, GnuplotMissingFailingHangingOrNotReadingIsAClearFailure) {
    auto fake = [&](const std::string& name, const std::string& body) {
        write(name, "#!/bin/sh\n" + body + "\n");
        chmod(path(name).c_str(), 0755);
        return GnuplotRun{path(name), 60000};
    };
    std::string output, error;
    std::string script = chart_file_script(record, summary, ChartFormat::svg);

    GnuplotRun missing{path("no-such-gnuplot"), 60000};
    EXPECT_EQ(run_gnuplot(script, output, error, missing), GnuplotResult::missing);
    EXPECT_EQ(chart_error(GnuplotResult::missing, error, "--chart"), "--chart needs gnuplot (Debian package gnuplot-nox)");
    EXPECT_FALSE(write_chart_file(path("out.svg"), record, summary, error, missing));
    EXPECT_EQ(error, "--chart needs gnuplot (Debian package gnuplot-nox)");
    EXPECT_NE(access(path("out.svg").c_str(), F_OK), 0);

    EXPECT_EQ(run_gnuplot(script, output, error, fake("fails", "cat >/dev/null; echo 'line 3: oops' >&2; exit 3")),
              GnuplotResult::failed);
    EXPECT_EQ(error, "gnuplot failed with exit status 3: line 3: oops");
    EXPECT_TRUE(output.empty());

    // Stops reading a large script at once: an error, not the end of this program by SIGPIPE.
    std::string large(8 << 20, '#');
    EXPECT_EQ(run_gnuplot(large, output, error, fake("deaf", "exit 0")), GnuplotResult::failed);
    EXPECT_EQ(error, "gnuplot gave no picture");

    GnuplotRun hangs = fake("hangs", "exec sleep 30");
    hangs.timeout_ms = 300;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run_gnuplot(script, output, error, hangs), GnuplotResult::failed);
    EXPECT_EQ(error, "gnuplot did not finish within 0.3 s and was stopped");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // killed, not waited for

    // The real gnuplot's own complaint, and its exit status.
    EXPECT_EQ(run_gnuplot("set terminal svg\nplot $nothing\n", output, error), GnuplotResult::failed);
    EXPECT_EQ(error.rfind("gnuplot failed with exit status 1: ", 0), 0u) << error;
}

// gnuplot reads none of the user's initialization files: a ~/.gnuplot that sends the pictures
// elsewhere changes nothing.
TEST_F(ChartRecord, TheUsersOwnGnuplotSettingsAreNotRead) {
    write(".gnuplot", "set output \"" + path("elsewhere.svg") + "\"\n");
    const char* home = getenv("HOME");
    std::string saved = home ? home : "";
    setenv("HOME", dir.c_str(), 1);
    std::string output, error;
    GnuplotResult result = run_gnuplot("set terminal svg\nplot x\n", output, error);
    if (home) setenv("HOME", saved.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(result, GnuplotResult::done) << error;
    EXPECT_NE(output.find("<svg"), std::string::npos);
    EXPECT_NE(access(path("elsewhere.svg").c_str(), F_OK), 0);
}
