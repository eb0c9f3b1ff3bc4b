// The page in a real browser: headless Chromium opens it from a file URL at a phone's width
// with no console message, and its screenshot shows each of the five charts drawn inside the
// width. A page with a blocked picture shows that the console is really read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "tests/progress/chart_record.h"
#include "tests/progress/png_pixels.h"
#include "tools/progress/charts.h"
#include "tools/progress/html_page.h"

using namespace progress;

namespace {

constexpr uint32_t kPhoneWidth = 412;
constexpr uint32_t kWindowHeight = 5000;  // taller than the page
const uint8_t kFigureBorder[3] = {0x5b, 0x7c, 0x99};
const uint8_t kCaption[3] = {0xee, 0xf2, 0xf5};

bool chromium_installed() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && access((d + "/chromium").c_str(), X_OK) == 0) return true;
    return false;
}

bool same(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

struct Box {
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
};

class BrowserEndToEnd : public ChartRecord {
protected:
    // Opens the page and takes its screenshot; returns what Chromium wrote on its error stream.
    std::string open(const std::string& page, const std::string& screenshot) {
        std::string profile = path("profile-" + screenshot);
        std::string cmd = "timeout 60 chromium --headless --disable-gpu --disable-quic --no-first-run "
                          "--disable-background-networking --disable-component-update --disable-sync "
                          "--hide-scrollbars --enable-logging=stderr --v=0 --user-data-dir='" +
                          profile + "' " + (geteuid() == 0 ? "--no-sandbox " : "") + "--window-size=" +
                          std::to_string(kPhoneWidth) + "," + std::to_string(kWindowHeight) + " --screenshot='" +
                          path(screenshot) + "' 'file://" + path(page) + "' >/dev/null 2>'" + path("chromium.err") +
                          "'";
        int status = std::system(cmd.c_str());
        EXPECT_EQ(status, 0) << cmd;
        return slurp(path("chromium.err"));
    }
};

// The lines of the browser's log that are the page's console.
std::vector<std::string> console_lines(const std::string& log) {
    static const std::regex kConsole(R"(:CONSOLE[(:][^\n]*)");
    std::vector<std::string> out;
    for (std::sregex_iterator i(log.begin(), log.end(), kConsole), end; i != end; ++i) out.push_back((*i)[0]);
    return out;
}

// The figures' frames: each a pair of rows mostly of the frame's colour, and the sides.
std::vector<Box> figure_boxes(const RgbPicture& p) {
    std::vector<uint32_t> edges;
    bool last = false;
    for (uint32_t y = 0; y < p.height; ++y) {
        uint32_t n = 0;
        for (uint32_t x = 0; x < p.width; ++x) n += same(p.at(x, y), kFigureBorder);
        bool edge = n > p.width * 3 / 4;
        if (edge && !last) edges.push_back(y);
        last = edge;
    }
    std::vector<Box> boxes;
    for (size_t i = 0; i + 1 < edges.size(); i += 2) {
        Box b;
        b.top = edges[i];
        b.bottom = edges[i + 1];
        uint32_t x = 0;
        while (x < p.width && !same(p.at(x, b.top), kFigureBorder)) ++x;
        b.left = x;
        while (x < p.width && same(p.at(x, b.top), kFigureBorder)) ++x;
        b.right = x - 1;
        boxes.push_back(b);
    }
    return boxes;
}

}  // namespace

TEST_F(BrowserEndToEnd, ThePageOpensWithoutAConsoleMessageAndShowsEveryChartAtAPhonesWidth) {
    if (!chromium_installed()) GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(page_charts(record, summary, svgs, error)) << error;
    std::string page = html_page(record, summary, svgs);
    write("page.html", page);
    std::string blocked = page;
    blocked.insert(blocked.find("<body>") + 6, "<img src=\"missing.png\" alt=\"\">");
    write("blocked.html", blocked);

    EXPECT_FALSE(console_lines(open("blocked.html", "blocked.png")).empty())
        << "the browser's console is not in its log: the check below would see nothing";
    std::vector<std::string> messages = console_lines(open("page.html", "page.png"));
    EXPECT_TRUE(messages.empty()) << messages.front();

    RgbPicture shot;
    ASSERT_TRUE(read_png(slurp(path("page.png")), shot));
    ASSERT_EQ(shot.width, kPhoneWidth);
    std::vector<Box> boxes = figure_boxes(shot);
    ASSERT_EQ(boxes.size(), size_t(CHART_COUNT));
    EXPECT_LT(boxes.back().bottom + 20, shot.height) << "the page is longer than the window";
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        EXPECT_GT(b.left, 0u);
        EXPECT_LT(b.right, kPhoneWidth - 1) << "figure " << i + 1 << " wider than the phone";
        EXPECT_GT(b.right - b.left, kPhoneWidth * 9 / 10);
        // Below the caption, the chart: scaled to the width with its shape kept, drawn in it
        // lines and text, and data in colour.
        uint32_t chart_top = b.top + 1;
        for (uint32_t y = b.top + 1; y < b.bottom && y < b.top + 80; ++y)
            if (same(shot.at(b.left + 2, y), kCaption)) chart_top = y + 1;
        uint32_t height = b.bottom - chart_top;
        double expected = double(b.right - b.left - 1) *
                          (i + 1 == boxes.size() ? PAGE_HEAT_MAP_HEIGHT : PAGE_CHART_HEIGHT) / PAGE_CHART_WIDTH;
        EXPECT_NEAR(height, expected, 4) << "figure " << i + 1;
        Ink n = ink(shot, b.left + 1, chart_top, b.right, b.bottom);
        EXPECT_GT(n.dark, 800u) << "figure " << i + 1;
        EXPECT_GT(n.coloured, 20u) << "figure " << i + 1;
    }
}
