// The web page: the summary's tables and the five charts inline, nothing loaded from
// elsewhere, no id shared between charts, every text from a document escaped; and the
// program's --chart and --html as a user runs them, also without gnuplot.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "tests/progress/chart_record.h"
#include "tools/progress/charts.h"
#include "tools/progress/html_page.h"

using namespace progress;

namespace {

std::vector<std::string> matches(const std::string& text, const std::regex& re, int group = 1) {
    std::vector<std::string> out;
    for (std::sregex_iterator i(text.begin(), text.end(), re), end; i != end; ++i) out.push_back((*i)[group]);
    return out;
}

struct Ran {
    int status = -1;
    std::string err;
};

// morz-progress run in dir with the environment given (env's own words, e.g. "PATH=/x").
Ran run_progress(const std::string& dir, const std::string& args, const std::string& env = "") {
    std::string err = dir + ".err";
    std::string cmd = "cd '" + dir + "' && env " + env + " '" MORZ_PROGRESS_BINARY "' " + args + " >/dev/null 2>'" +
                      err + "'";
    int s = std::system(cmd.c_str());
    Ran r{WIFEXITED(s) ? WEXITSTATUS(s) : -1, slurp(err)};
    std::remove(err.c_str());
    return r;
}

}  // namespace

TEST_F(ChartRecord, ThePageHoldsTheSummaryAndTheFiveChartsAndNothingFromElsewhere) {
    std::vector<std::string> svgs;
    std::string error;
    ASSERT_TRUE(page_charts(record, summary, svgs, error)) << error;
    std::string page = html_page(record, summary, svgs);

    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
    EXPECT_NE(page.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""), std::string::npos);
    EXPECT_EQ(page.find("<?xml"), std::string::npos);
    for (const char* never : {"<script", "<link", "<img", "<iframe", "src=", "@import", "data:"})
        EXPECT_EQ(page.find(never), std::string::npos) << never;
    // Addresses only as the SVG namespaces, which load nothing.
    for (const std::string& address : matches(page, std::regex(R"re((\w+(:\w+)?)="(https?:[^"]*)")re"), 0))
        EXPECT_TRUE(address == "xmlns=\"http://www.w3.org/2000/svg\"" ||
                    address == "xmlns:xlink=\"http://www.w3.org/1999/xlink\"")
            << address;
    for (const std::string& url : matches(page, std::regex(R"(url\(([^)]*)\))"))) EXPECT_EQ(url[0], '#') << url;

    // The five charts, each once, scaling to the page.
    std::vector<std::string> figures = matches(page, std::regex(R"re(<figure id="(chart\d)">)re"));
    EXPECT_EQ(figures, (std::vector<std::string>{"chart1", "chart2", "chart3", "chart4", "chart5"}));
    EXPECT_EQ(matches(page, std::regex(R"(<svg class="chart")"), 0).size(), 5u);
    EXPECT_EQ(matches(page, std::regex(R"(<svg )"), 0).size(), 5u);
    for (const std::string& root : matches(page, std::regex("<svg [^>]*>"), 0))
        EXPECT_EQ(root.find(" width="), std::string::npos) << root;  // no fixed size

    // No id twice on the page, and every reference finds its id within its own chart.
    std::set<std::string> ids;
    for (const std::string& id : matches(page, std::regex(R"re(\sid=["']([^"']+)["'])re")))
        EXPECT_TRUE(ids.insert(id).second) << id << " twice";
    EXPECT_GT(ids.size(), 5u * 10);
    for (const std::string& figure : figures) {
        size_t from = page.find("<figure id=\"" + figure + "\">");
        std::string part = page.substr(from, page.find("</figure>", from) - from);
        std::set<std::string> own;
        for (const std::string& id : matches(part, std::regex(R"re(\sid=["']([^"']+)["'])re"))) own.insert(id);
        std::vector<std::string> refs = matches(part, std::regex(R"re((?:href=["']#|url\(#)([^"')]+))re"));
        EXPECT_FALSE(refs.empty()) << figure;
        for (const std::string& ref : refs) {
            EXPECT_TRUE(own.count(ref)) << figure << " refers to #" << ref;
            EXPECT_EQ(ref.rfind(figure + "-", 0), 0u) << ref;
        }
    }

    // The summary's tables: totals, three weeks with a rated test, the last four tests with
    // their documents, no character sent 20 times yet, the three confusions.
    EXPECT_NE(page.find("<p>4 tests in 1 document, 4 days trained"), std::string::npos);
    EXPECT_NE(page.find("<p>1 of them never checked, counted apart.</p>"), std::string::npos);
    EXPECT_EQ(matches(page, std::regex(R"(<div class="wide"><table>)"), 0).size(), 3u);
    EXPECT_EQ(matches(page, std::regex(R"(<td class="l">(2026-W\d\d)</td>)")),
              (std::vector<std::string>{"2026-W02", "2026-W03", "2026-W04"}));
    EXPECT_EQ(matches(page, std::regex(R"(JANUARY\.TXT:(\d+)</td>)")).size(), 4u);
    EXPECT_NE(page.find("<td class=\"bad\">20.0 %</td>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"l\">not checked</td>"), std::string::npos);
    EXPECT_NE(page.find("<p>(none yet)</p>"), std::string::npos);
    EXPECT_EQ(matches(page, std::regex(R"(<tr><td>1</td><td class="l">(.)</td>)")),
              (std::vector<std::string>{"C", "I", "J"}));
    EXPECT_NE(page.find("<td class=\"l\">I</td><td class=\"l\">nothing</td>"), std::string::npos);
}

TEST(HtmlText, EveryNameShowsAsTextAndNeverAsMarkup) {
    struct Case {
        const char* name;
        const char* html;
    } cases[] = {
        {"<b>&x\"y'.TXT", "&lt;b&gt;&amp;x&quot;y&#39;.TXT"},
        {"A\x01\x7F.TXT", "A\\x01\\x7F.TXT"},         // control bytes as the terminal shows them
        {"\xC3\x84RGER.TXT", "\xC3\x84RGER.TXT"},      // UTF-8 as it is
        {"\xFF\xC3.TXT", "\\xFF\\xC3.TXT"},              // not UTF-8: escaped as well
        {"\xED\xA0\x80.TXT", "\\xED\\xA0\\x80.TXT"},      // a surrogate is not UTF-8
        {"\xC2\x85.TXT", "\\xC2\\x85.TXT"},              // nor a C1 control a character
    };
    for (const Case& c : cases) EXPECT_EQ(html_text(c.name), c.html) << c.name;
}

TEST_F(RecordDirectory, ADocumentsNameReachesThePageEscaped) {
    using namespace document_builder;
    write("<i>&amp;\xFF.TXT", document({header(100, "260105 1000", "A1", "E0/5"), line("ABCDE", "ABCDE")}));
    progress::TrainingRecord record = read();
    ASSERT_EQ(record.tests.size(), 1u);
    std::string page = html_page(record, summarise(record, 0.05), {});
    EXPECT_NE(page.find("/&lt;i&gt;&amp;amp;\\xFF.TXT:1</td>"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_EQ(page.find("\xFF"), std::string::npos);
}

TEST_F(ChartRecord, ChartAndPageFromTheCommandLineAndWithoutGnuplot) {
    Ran chart = run_progress(dir, "--chart charts.svg --html page.html JANUARY.TXT");
    EXPECT_EQ(chart.status, 0) << chart.err;
    EXPECT_EQ(chart.err, "");
    EXPECT_NE(slurp(path("charts.svg")).find("<svg"), std::string::npos);
    EXPECT_EQ(matches(slurp(path("page.html")), std::regex("<figure "), 0).size(), 5u);

    // No gnuplot in PATH: one line each, nothing written, exit status 1.
    std::string no_gnuplot = "PATH=" + dir;
    Ran missing = run_progress(dir, "--chart new.png JANUARY.TXT", no_gnuplot);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "morz-progress: --chart needs gnuplot (Debian package gnuplot-nox)\n");
    missing = run_progress(dir, "--html new.html JANUARY.TXT", no_gnuplot);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "morz-progress: --html needs gnuplot (Debian package gnuplot-nox)\n");
    EXPECT_NE(access(path("new.png").c_str(), F_OK), 0);
    EXPECT_NE(access(path("new.html").c_str(), F_OK), 0);

    // Without a test there are no charts to draw: the page says so, the picture is not written.
    ASSERT_EQ(mkdir(path("empty").c_str(), 0755), 0);
    Ran empty = run_progress(path("empty"), "--html page.html", no_gnuplot);
    EXPECT_EQ(empty.status, 0) << empty.err;
    std::string page = slurp(path("empty/page.html"));
    EXPECT_NE(page.find("<p>No tests found in 0 documents.</p>"), std::string::npos);
    EXPECT_EQ(page.find("<figure"), std::string::npos);
    empty = run_progress(path("empty"), "--chart charts.png");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "morz-progress: no test to draw: charts.png not written\n");

    // A picture that cannot be written: the old one stays, one line, exit status 1.
    ASSERT_EQ(mkdir(path("charts.png").c_str(), 0755), 0);
    Ran unwritable = run_progress(dir, "--chart charts.png JANUARY.TXT");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "morz-progress: cannot write charts.png: it is not a regular file\n");
}
