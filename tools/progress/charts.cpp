/*
 * Turns a training record and its summary into gnuplot scripts, and has them drawn as a picture
 * file or as one SVG per chart. chart_data first collects the points and axes of all charts as
 * text, datablocks puts that text into the script, and the chart functions write commands that
 * refer to the blocks by name. chart_file_script stacks the charts in one multiplot, while
 * page_chart_script makes a script for a single chart. The chart number ties datablocks,
 * chart_commands, chart_title and kPanelHeights together, so a new or moved chart must be changed
 * in all of them.
 */
#include "tools/progress/charts.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <strings.h>

#include "pc/visible_text.h"
#include "tools/progress/calendar.h"
#include "tools/progress/chart_axes.h"
#include "tools/progress/output_file.h"

namespace progress {

namespace {

// Also the number of colours: band_chart indexes kBandColours by band without a check and relies
// on band_width to keep within this limit.
constexpr int MAX_BANDS = 4;
constexpr const char* kBandColours[MAX_BANDS] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#9467bd"};

// pattern must hold exactly one conversion for a double. A result longer than 63 characters is
// cut.
std::string format(const char* pattern, double a) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

// Ten significant digits keep present-day seconds since 1970 exact to the second, where the six of
// a plain %g would round them.
std::string number(double v) { return format("%.10g", v); }

// A text from a document as a gnuplot string: every byte an octal escape, so that nothing of
// it is read as gnuplot syntax.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    // The unsigned type keeps bytes above 127 from turning negative. Three octal digits each time,
    // as in \101 for A, keep a digit that follows from being read as part of the escape.
    for (unsigned char c : text) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\%03o", c);
        out += esc;
    }
    return out + "\"";
}

struct Band {
    int low = 0;
    std::string points;  // seconds, median error rate in %
};

// Everything the charts draw, with their axes.
struct ChartData {
    TimeAxis time;
    // Lines that each end in a newline, ready for a data block. An empty text means that there is
    // no such test, and the chart then leaves the series out.
    std::string rated, unchecked;  // seconds, speed (, error rate in %)
    Axis speed, test_rate;
    // Stays 0 when no test is rated; bands is empty then too.
    int band_width = 0;
    std::vector<Band> bands;
    Axis band_rate;
    std::string lags;  // seconds, lag
    Axis lag;
    std::string chars;  // label, wrong %, missed %
    int char_count = 0;
    Axis char_rate;
    std::string confusion;  // a matrix with row and column headers
    // columns includes the last one, for nothing copied.
    int rows = 0, columns = 0;
    Axis confusion_count;
};

// Reaches at least 1 %, so that a record without errors still has a range to draw, in steps no
// finer than 1 %.
Axis rate_axis(double highest_percent) { return round_axis(0, std::max(highest_percent, 1.0), 1); }

// The narrowest round band width that puts the speeds in at most MAX_BANDS bands.
int band_width(int lo, int hi) {
    // Tries 10, 20, 25, 50, 100, 200 and so on, counting bands that start at multiples of the
    // width. Speeds 60 to 150 touch five bands at 20 (3 to 7) and five at 25 (2 to 6), but three
    // at 50 (1 to 3), so 50 is taken.
    for (int scale = 1;; scale *= 10)
        for (int w : {10, 20, 25, 50})
            if (hi / (w * scale) - lo / (w * scale) < MAX_BANDS) return w * scale;
}

ChartData chart_data(const TrainingRecord& record, const Summary& summary) {
    ChartData d;
    const std::vector<TestRecord>& tests = record.tests;
    // An empty record keeps the default axes and empty texts.
    if (tests.empty()) return d;
    d.time = time_axis(summary.first, summary.last);

    // The low values start high and the high ones at 0, so the first test replaces them. lo_rated
    // and hi_rated mean something only when a test is rated, which is checked before they are
    // used.
    int lo_speed = INT16_MAX, hi_speed = 0, lo_rated = INT16_MAX, hi_rated = 0;
    double top_rate = 0;
    int lo_lag = 0, hi_lag = 0;
    bool any_lag = false;
    for (const TestRecord& t : tests) {
        // Widened before multiplying, because seconds since 1970 outgrow 32 bits in 2038.
        std::string at = std::to_string(int64_t(t.minute) * 60);
        lo_speed = std::min(lo_speed, int(t.speed));
        hi_speed = std::max(hi_speed, int(t.speed));
        if (t.rated()) {
            d.rated += at + " " + std::to_string(t.speed) + " " + format("%.3f", t.error_rate() * 100) + "\n";
            top_rate = std::max(top_rate, t.error_rate() * 100);
            lo_rated = std::min(lo_rated, int(t.speed));
            hi_rated = std::max(hi_rated, int(t.speed));
        } else {
            d.unchecked += at + " " + std::to_string(t.speed) + "\n";
        }
        if (t.has_lag) {
            d.lags += at + " " + std::to_string(t.lag) + "\n";
            // The range starts from 0, so lags of 3 to 7 give 0 to 7, and a negative lag extends
            // it downwards.
            lo_lag = any_lag ? std::min(lo_lag, int(t.lag)) : std::min(0, int(t.lag));
            hi_lag = any_lag ? std::max(hi_lag, int(t.lag)) : std::max(0, int(t.lag));
            any_lag = true;
        }
    }
    // Rounded out from 5 % of the top speed below the slowest and above the fastest, so that
    // no point lies on the frame.
    d.speed = round_axis(lo_speed - hi_speed / 20.0, hi_speed + hi_speed / 20.0, 1);
    d.test_rate = rate_axis(top_rate);
    // The upper end is kept at least one above the lower, so that lags of 0, or none at all, still
    // give an axis from 0.
    d.lag = round_axis(lo_lag, std::max(hi_lag, lo_lag + 1), 1);

    // Per speed band, the median error rate of each week (or month), at the mean time of its tests.
    double top_band = 0;
    if (!d.rated.empty()) {
        d.band_width = band_width(lo_rated, hi_rated);
        struct Group {
            std::vector<double> rates;
            double minutes = 0;
        };
        // Band start, then period key, to the tests of that period. Both maps are ordered, which
        // gives the bands from slow to fast and each line's points in time order. A band without
        // tests gets no entry.
        std::map<int, std::map<int32_t, Group>> groups;
        for (const TestRecord& t : tests) {
            if (!t.rated()) continue;
            // The labels themselves are dropped here; only the key is wanted.
            int32_t key = 0;
            if (summary.monthly) month_label(t.minute, key);
            else week_label(t.minute, key);
            // Integer division rounds down to the start of the band: speed 137 with width 50 falls
            // in band 100.
            Group& g = groups[t.speed / d.band_width * d.band_width][key];
            g.rates.push_back(t.error_rate() * 100);
            // Summed as a double, since a few hundred minute counts would overflow 32 bits.
            g.minutes += t.minute;
        }
        for (auto& [low, periods] : groups) {
            Band band;
            band.low = low;
            for (auto& [key, g] : periods) {
                std::vector<double>& r = g.rates;
                std::sort(r.begin(), r.end());
                // A group exists only once a rate is added, so r is not empty. An even count takes
                // the mean of the middle two: 2, 4, 9 and 11 give 6.5.
                double median = r.size() % 2 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
                top_band = std::max(top_band, median);
                // The mean minute of the group, turned into the seconds that the date axis reads.
                band.points += number(g.minutes / double(r.size()) * 60) + " " + format("%.3f", median) + "\n";
            }
            d.bands.push_back(band);
        }
    }
    d.band_rate = rate_axis(top_band);

    // Every character sent, worst first, split into copied wrong and nothing copied.
    std::vector<CharRow> chars = summary.all_chars;
    // Sorts a copy, so the summary keeps its own order for the confusion rows below. Characters
    // with equal rates stay in the summary's order.
    std::stable_sort(chars.begin(), chars.end(), [](const CharRow& a, const CharRow& b) { return a.rate > b.rate; });
    double top_char = 0;
    for (const CharRow& c : chars) {
        double wrong = 100.0 * c.counts.wrong / c.counts.sent, missed = 100.0 * c.counts.missed / c.counts.sent;
        d.chars += quoted(char_text(c.ch)) + " " + format("%.3f", wrong) + " " + format("%.3f", missed) + "\n";
        // The two shares are drawn as one bar, so the axis must reach their sum.
        top_char = std::max(top_char, wrong + missed);
    }
    d.char_count = int(chars.size());
    d.char_rate = rate_axis(top_char);

    // Rows: the characters sent and not always copied right; columns: what was copied in their
    // place, and nothing.
    std::vector<uint8_t> rows, columns;
    for (const CharRow& c : summary.all_chars)
        if (c.counts.wrong + c.counts.missed > 0) rows.push_back(c.ch);
    // Goes by byte value and keeps a column when at least one row has a count in it. x is an int
    // because a uint8_t would wrap round to 0 and the loop would not end.
    for (int x = 0; x < 256; ++x) {
        bool used = false;
        for (uint8_t s : rows) used = used || record.confused(s, uint8_t(x)) > 0;
        if (used) columns.push_back(uint8_t(x));
    }
    uint32_t top_count = 0;
    if (!rows.empty()) {
        // The corner cell above the row labels. gnuplot ignores its text, but it has to be there
        // to keep the column headers in line.
        d.confusion = "sent";
        for (uint8_t x : columns) d.confusion += " " + quoted(char_text(x));
        d.confusion += " \"none\"\n";
        for (uint8_t s : rows) {
            d.confusion += quoted(char_text(s));
            for (uint8_t x : columns) {
                d.confusion += " " + std::to_string(record.confused(s, x));
                top_count = std::max(top_count, record.confused(s, x));
            }
            // Nothing copied is counted apart from the confusions and comes last, under the "none"
            // header.
            d.confusion += " " + std::to_string(record.chars[s].missed) + "\n";
            top_count = std::max(top_count, record.chars[s].missed);
        }
    }
    d.rows = int(rows.size());
    d.columns = int(columns.size()) + 1;
    // At least 1, so that the colour range is not empty when there are no confusions.
    d.confusion_count = round_axis(0, std::max<uint32_t>(top_count, 1), 1);
    return d;
}

// lines must be empty or end in a newline, so that EOD stands alone on its line and closes the
// block.
void datablock(std::string& script, const char* name, const std::string& lines) {
    script += std::string("$") + name + " << EOD\n" + lines + "EOD\n";
}

// The data of one chart, or of all (-1).
std::string datablocks(const ChartData& d, int chart) {
    std::string s;
    // Each number must select the blocks that the same number's chart in chart_commands names; a
    // script for one chart carries no others.
    if (chart < 0 || chart == 0) {
        datablock(s, "rated", d.rated);
        datablock(s, "unchecked", d.unchecked);
    }
    if (chart < 0 || chart == 1)
        for (size_t i = 0; i < d.bands.size(); ++i)
            datablock(s, ("band" + std::to_string(i)).c_str(), d.bands[i].points);
    if (chart < 0 || chart == 2) datablock(s, "lags", d.lags);
    if (chart < 0 || chart == 3) datablock(s, "chars", d.chars);
    if (chart < 0 || chart == 4) datablock(s, "confusion", d.confusion);
    return s;
}

// axis is gnuplot's prefix, "y" or "cb". An axis from 0 to 10 in steps of 2 gives "set yrange
// [0:10]" and "set ytics 0, 2, 10", which labels both ends.
std::string value_axis(const char* axis, const Axis& a) {
    return std::string("set ") + axis + "range [" + number(a.lo) + ":" + number(a.hi) + "]\nset " + axis + "tics " +
           number(a.lo) + ", " + number(a.step) + ", " + number(a.hi) + "\n";
}

std::string date_axis(const TimeAxis& t) {
    // "%s" reads the data as seconds since 1970. gnuplot applies no time zone, so the local times
    // of the record show as they were written.
    std::string s = "set xdata time\nset timefmt \"%s\"\n";
    // The doubled backslash reaches gnuplot as \n, which puts the time on a second line under the
    // date.
    s += t.time_of_day ? "set format x \"%Y-%m-%d\\n%H:%M\"\n" : "set format x \"%Y-%m-%d\"\n";
    s += "set xrange [" + std::to_string(t.lo) + ":" + std::to_string(t.hi) + "]\nset xtics (";
    for (size_t i = 0; i < t.tics.size(); ++i) s += (i ? ", " : "") + std::to_string(t.tics[i]);
    return s + ")\nset xlabel \"Date\"\n";
}

// What every chart starts from, also after the one before it in a multiplot.
std::string chart_start(const std::string& title) {
    // The reset must stay alone on the first line, because chart_file_script inserts each panel's
    // place right after it. The title goes between quotes unescaped, so it must hold no quote or
    // backslash.
    return "reset\n" + (title.empty() ? "" : "set title \"" + title + "\"\n") +
           "set grid lc rgb \"#dddddd\" lw 1\nset tics out nomirror\nset border 3\nset key top left "
           "opaque box lc rgb \"#cccccc\"\n";
}

// Plotting NaN draws no point but still makes gnuplot draw the frame and the label. The caller has
// to set the ranges first, as there is no data to derive them from.
std::string no_data(const char* text) {
    return std::string("set label 1 \"") + text + "\" at graph 0.5, 0.5 center\nplot NaN notitle\n";
}

std::string speed_chart(const ChartData& d, const std::string& title) {
    std::string s = chart_start(title) + date_axis(d.time) + value_axis("y", d.speed) + value_axis("cb", d.test_rate);
    // The key is only for tests that were never checked; the rated points are explained by the
    // colour box.
    s += d.unchecked.empty() ? "unset key\n" : "set key below horizontal noopaque nobox\n";
    s += "set ylabel \"Characters per minute\"\nset cblabel \"Errors (%)\"\n"
         "set palette defined (0 \"#1a9850\", 0.5 \"#fee08b\", 1 \"#d73027\")\nset colorbox\nplot ";
    // Tells whether the second series needs a comma before it. Each test is in one of the two
    // blocks, so a record with tests gives plot at least one series.
    bool first = true;
    if (!d.rated.empty()) {
        // The third column, the error rate, picks the colour from the palette, whose range is the
        // cb axis set from test_rate.
        s += "$rated using 1:2:3 with points pt 7 ps 0.8 lc palette notitle";
        first = false;
    }
    if (!d.unchecked.empty())
        s += std::string(first ? "" : ", ") + "$unchecked using 1:2 with points pt 6 ps 0.8 lc rgb \"#777777\" "
                                              "title \"never checked\"";
    return s + "\n";
}

std::string band_chart(const ChartData& d, const std::string& title) {
    std::string s = chart_start(title) + date_axis(d.time) + value_axis("y", d.band_rate);
    s += "set ylabel \"Errors (%)\"\nset key below horizontal noopaque nobox title \"Speed (characters per minute)\"\n";
    // Returns before the plot command, which would be left without a series.
    if (d.bands.empty()) return s + no_data("No checked test");
    s += "plot ";
    for (size_t i = 0; i < d.bands.size(); ++i) {
        // The key holds numbers of this program's making, never a text from a document.
        int low = d.bands[i].low;
        // Block names follow the numbering in datablocks. The title shows the speeds that the band
        // takes in: start 100 and width 50 give "100-149".
        s += (i ? ", " : "") + std::string("$band") + std::to_string(i) +
             " using 1:2 with linespoints pt 7 ps 0.7 lw 1.5 lc rgb \"" + kBandColours[i] + "\" title \"" +
             std::to_string(low) + "-" + std::to_string(low + d.band_width - 1) + "\"";
    }
    return s + "\n";
}

std::string lag_chart(const ChartData& d, const std::string& title) {
    std::string s = chart_start(title) + date_axis(d.time) + value_axis("y", d.lag);
    s += "set ylabel \"Characters behind\"\nunset key\n";
    if (d.lags.empty()) return s + no_data("No test with a typing lag");
    return s + "plot $lags using 1:2 with points pt 7 ps 0.8 lc rgb \"#2b6cb0\" notitle\n";
}

std::string char_chart(const ChartData& d, const std::string& title) {
    // There is no date axis here: x is the character's place in the sorted list, counted from 0.
    std::string s = chart_start(title) + value_axis("y", d.char_rate);
    s += "set ylabel \"Errors (%)\"\nset key top right\nset grid noxtics\nset xtics scale 0\n";
    if (d.char_count == 0) return s + "set xrange [0:1]\nset xtics ()\n" + no_data("No character checked");
    // Bars stand at 0 to count - 1 and are 0.7 wide, so this leaves 0.25 free beside the outer
    // ones; three characters give -0.6 to 2.6.
    s += "set xrange [-0.6:" + number(d.char_count - 0.4) + "]\nset boxwidth 0.7\nset style fill solid 0.9 noborder\n";
    // The full bar is drawn first and the wrong share over it, so what stays visible on top is the
    // missed share. In the other order the full bar would cover the red one.
    return s + "plot $chars using 0:($2+$3):xtic(1) with boxes lc rgb \"#9ecae1\" title \"nothing copied\", "
               "$chars using 0:2 with boxes lc rgb \"#d73027\" title \"copied wrong\"\n";
}

std::string confusion_chart(const ChartData& d, const std::string& title) {
    std::string s = chart_start(title) + value_axis("cb", d.confusion_count);
    s += "set xlabel \"Copied (none: nothing copied)\"\nset ylabel \"Sent\"\nset cblabel \"Times\"\nset grid noxtics "
         "noytics\nset border 15\nset tics scale 0\nunset key\n"
         "set palette defined (0 \"#ffffff\", 1 \"#fdd49e\", 2 \"#fc8d59\", 3 \"#b30000\")\nset colorbox\n";
    if (d.rows == 0)
        return s + "set xrange [0:1]\nset yrange [0:1]\nset xtics ()\nset ytics ()\n" + no_data("No character copied wrong");
    // The first sent character at the top; small labels when there are many.
    if (d.rows > 24 || d.columns > 24) s += "set tics font \",8\"\n";
    // Cells are centred on whole numbers, hence the half cell at each edge. The y range runs
    // backwards to put row 0 at the top: four rows give [3.5:-0.5].
    s += "set xrange [-0.5:" + number(d.columns - 0.5) + "]\nset yrange [" + number(d.rows - 0.5) + ":-0.5]\n";
    // Columns 1 and 2 place the cell, the two 0.5 are its half width and half height, and column
    // 3, the count, sets its colour.
    return s + "plot $confusion matrix rowheaders columnheaders using 1:2:(0.5):(0.5):3 with boxxyerror "
               "fs solid 1.0 noborder lc palette notitle\n";
}

// The charts' commands; a page shows the title beside the chart, not in it.
std::string chart_commands(int chart, const ChartData& d, const Summary& summary, bool titled) {
    std::string title = titled ? chart_title(chart, summary) : "";
    switch (chart) {
    case 0: return speed_chart(d, title);
    case 1: return band_chart(d, title);
    case 2: return lag_chart(d, title);
    case 3: return char_chart(d, title);
    default: return confusion_chart(d, title);
    }
}

// noenhanced makes gnuplot print characters such as _ and ^ in the labels instead of taking them
// as markup. scaling matters for SVG alone, where it lets the picture follow the size of its
// container.
std::string terminal(ChartFormat format, int width, int height, bool scaling) {
    std::string size = std::to_string(width) + "," + std::to_string(height);
    if (format == ChartFormat::png)
        return "set terminal pngcairo size " + size + " noenhanced font \"sans,11\" background \"#ffffff\"\n";
    return "set terminal svg size " + size + (scaling ? " dynamic" : " fixed") +
           " noenhanced font \"sans,11\" background \"#ffffff\"\n";
}

// The heat map taller than the rest, for its rows.
constexpr const int* kPanelHeights = CHART_FILE_PANEL_HEIGHTS;
// The panels are stacked by these heights, so another sum would leave a gap or push the last one
// off the picture.
static_assert(kPanelHeights[0] + kPanelHeights[1] + kPanelHeights[2] + kPanelHeights[3] + kPanelHeights[4] ==
              CHART_FILE_HEIGHT);

}  // namespace

std::string chart_title(int chart, const Summary& summary) {
    switch (chart) {
    case 0: return "Speed of each test, coloured by its error rate";
    case 1: return summary.monthly ? "Error rate per speed band, median of each month"
                                   : "Error rate per speed band, median of each week";
    case 2: return "Typing lag of each test";
    case 3: return "Error rate of each character sent, worst first";
    default: return "Confusions: each character sent against what was copied";
    }
}

std::string chart_file_script(const TrainingRecord& record, const Summary& summary, ChartFormat format) {
    ChartData d = chart_data(record, summary);
    std::string s = "set encoding utf8\n" + terminal(format, CHART_FILE_WIDTH, CHART_FILE_HEIGHT, false);
    s += datablocks(d, -1);
    s += "set multiplot\n";
    // gnuplot places panels by their lower left corner, as fractions of the picture measured from
    // the bottom. Counting down from the full height puts chart 0 at the top and the last one at
    // 0.
    int top = CHART_FILE_HEIGHT;
    for (int chart = 0; chart < CHART_COUNT; ++chart) {
        top -= kPanelHeights[chart];
        std::string place = "set origin 0, " + number(double(top) / CHART_FILE_HEIGHT) + "\nset size 1, " +
                            number(double(kPanelHeights[chart]) / CHART_FILE_HEIGHT) + "\n";
        std::string commands = chart_commands(chart, d, summary, true);
        // After the chart's reset, which forgets its place.
        size_t after_reset = commands.find('\n') + 1;
        s += commands.substr(0, after_reset) + place + commands.substr(after_reset);
    }
    return s + "unset multiplot\n";
}

std::string page_chart_script(const TrainingRecord& record, const Summary& summary, int chart) {
    ChartData d = chart_data(record, summary);
    // The last chart is the heat map, which gets a height of its own.
    int height = chart == CHART_COUNT - 1 ? PAGE_HEAT_MAP_HEIGHT : PAGE_CHART_HEIGHT;
    return "set encoding utf8\n" + terminal(ChartFormat::svg, PAGE_CHART_WIDTH, height, true) + datablocks(d, chart) +
           chart_commands(chart, d, summary, false);
}

// For a missing gnuplot the error text is ignored and the package is named instead.
std::string chart_error(GnuplotResult result, const std::string& error, const char* asked_by) {
    if (result == GnuplotResult::missing) return std::string(asked_by) + " needs gnuplot (Debian package gnuplot-nox)";
    return std::string(asked_by) + ": " + error;
}

bool write_chart_file(const std::string& path, const TrainingRecord& record, const Summary& summary,
                      std::string& error, const GnuplotRun& run) {
    // Refused before gnuplot is run, so a file already at the path is left alone.
    if (record.tests.empty()) {
        error = "no test to draw: " + pc::visible_text(path) + " not written";
        return false;
    }
    // Upper and lower case count the same, and an ending other than .png gives SVG. The length is
    // tested first because the pointer would otherwise start before the text.
    bool png = path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
    std::string picture;
    // The picture is collected in memory, and replace_file is reached only after a complete run,
    // so a failed one leaves the old file in place.
    GnuplotResult result =
        run_gnuplot(chart_file_script(record, summary, png ? ChartFormat::png : ChartFormat::svg), picture, error, run);
    if (result != GnuplotResult::done) {
        error = chart_error(result, error, "--chart");
        return false;
    }
    return replace_file(path, picture, error);
}

bool page_charts(const TrainingRecord& record, const Summary& summary, std::vector<std::string>& svgs,
                 std::string& error, const GnuplotRun& run) {
    // The position in svgs is the chart number. After a failure it still holds the charts made
    // before it, so the caller must go by the result.
    svgs.clear();
    for (int chart = 0; chart < CHART_COUNT; ++chart) {
        std::string svg;
        // Each chart has its own gnuplot run with a script of its own, and the first failure ends
        // the loop.
        GnuplotResult result = run_gnuplot(page_chart_script(record, summary, chart), svg, error, run);
        if (result != GnuplotResult::done) {
            error = chart_error(result, error, "--html");
            return false;
        }
        svgs.push_back(std::move(svg));
    }
    return true;
}

}  // namespace progress
