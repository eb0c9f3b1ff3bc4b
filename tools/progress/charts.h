// The five charts of a training record, drawn by gnuplot: speed over time (each test a point,
// its colour its error rate), the error rate over time per speed band, the typing lag over
// time, each character's error rate, and the confusions as a heat map of sent against copied.
// The data goes into the script as datablocks; the script holds no name or path given by the
// user, and the texts from documents (the characters) only as octal escapes.
#pragma once
#include <string>
#include <vector>

#include "tools/progress/gnuplot.h"
#include "tools/progress/summary.h"
#include "tools/progress/training_record.h"

namespace progress {

constexpr int CHART_COUNT = 5;
enum class ChartFormat { png, svg };

// The picture of the five charts, one above the other.
constexpr int CHART_FILE_WIDTH = 1000;
constexpr int CHART_FILE_PANEL_HEIGHTS[CHART_COUNT] = {420, 420, 420, 440, 800};  // from the top
constexpr int CHART_FILE_HEIGHT = 2500;
// The size each chart is drawn at for a page (it scales to the page's width).
constexpr int PAGE_CHART_WIDTH = 460;
constexpr int PAGE_CHART_HEIGHT = 300;
constexpr int PAGE_HEAT_MAP_HEIGHT = 560;

// The chart's title, as the picture shows it.
std::string chart_title(int chart, const Summary& summary);

// The gnuplot script of the five charts in one picture.
std::string chart_file_script(const TrainingRecord& record, const Summary& summary, ChartFormat format);
// The script of one chart as an SVG for a page.
std::string page_chart_script(const TrainingRecord& record, const Summary& summary, int chart);

// Why a chart could not be drawn, for a line on the error stream; asked_by is the option.
std::string chart_error(GnuplotResult result, const std::string& error, const char* asked_by);

// The picture written to path, PNG or SVG by its ending. False, with the line, when gnuplot
// is missing or fails or the file cannot be written.
bool write_chart_file(const std::string& path, const TrainingRecord& record, const Summary& summary,
                      std::string& error, const GnuplotRun& run = {});
// The five charts as SVG documents for a page.
bool page_charts(const TrainingRecord& record, const Summary& summary, std::vector<std::string>& svgs,
                 std::string& error, const GnuplotRun& run = {});

}  // namespace progress
