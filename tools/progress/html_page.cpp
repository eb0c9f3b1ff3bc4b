/*
 * Builds the training record as a single HTML string. html_page writes the head, then the period
 * table, the last tests, the characters and the confusions in that order, and places the charts
 * between them through figure. Text from the record goes through html_text before it enters the
 * markup, and each SVG goes through inline_svg, which renames its ids so that several charts can
 * live in one document. Page only appends, so the order of the calls is the order on the page.
 */
#include "tools/progress/html_page.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "pc/visible_text.h"
#include "tools/progress/calendar.h"
#include "tools/progress/charts.h"

namespace progress {

namespace {

const char* const kStyle =
    "body{font-family:system-ui,sans-serif;margin:8px;color:#1d2329;background:#fff;line-height:1.4}"
    "h1{font-size:1.4em;margin:.3em 0}h2{font-size:1.15em;margin:1.2em 0 .4em}"
    "p{margin:.3em 0}"
    ".wide{overflow-x:auto;max-width:100%}"
    "table{border-collapse:collapse;font-size:.9em;white-space:nowrap}"
    "th,td{padding:2px 8px;border-bottom:1px solid #e3e6e8;text-align:right}"
    "th{background:#f3f5f6}td.l,th.l{text-align:left}"
    ".nw{white-space:nowrap}.good{color:#1a7f37}.bad{color:#c62828}"
    "figure{margin:12px 0;padding:0;border:1px solid #5b7c99;max-width:760px}"
    "figcaption{font-size:.9em;padding:4px 8px;background:#eef2f5}"
    "svg.chart{display:block;width:100%;height:auto}";

// Collects the page in out. Nothing is escaped here: callers hand over finished markup, and each
// open_table needs its close_table, since the opening also starts the scrolling div.
struct Page {
    std::string out;
    void add(const std::string& s) { out += s; }
    void heading(const char* text) { out += std::string("<h2>") + text + "</h2>\n"; }
    void open_table(std::initializer_list<const char*> heads, std::initializer_list<bool> left = {}) {
        out += "<div class=\"wide\"><table>\n<tr>";
        size_t i = 0;
        for (const char* h : heads) {
            // left is matched to heads by position, and columns beyond its end are right-aligned.
            // It aligns the headings only; the body cells need the class "l" passed to cell as
            // well.
            bool l = i < left.size() && left.begin()[i];
            out += l ? "<th class=\"l\">" : "<th>";
            out += std::string(h) + "</th>";
            ++i;
        }
        out += "</tr>\n";
    }
    void close_table() { out += "</table></div>\n"; }
};

// text goes in as markup, so anything that may hold special characters must pass html_text first.
std::string cell(const std::string& text, const char* cls = nullptr) {
    return cls ? std::string("<td class=\"") + cls + "\">" + text + "</td>" : "<td>" + text + "</td>";
}

// chart counts from 0 but the ids from 1: chart 0 becomes "chart1", which is also the prefix of
// the ids inside its SVG. An index beyond svgs adds nothing, so a page without charts still works.
void figure(Page& page, const std::vector<std::string>& svgs, int chart, const Summary& summary) {
    if (size_t(chart) >= svgs.size()) return;
    std::string id = "chart" + std::to_string(chart + 1);
    std::string title = html_text(chart_title(chart, summary));
    std::string svg = inline_svg(svgs[size_t(chart)], id);
    // The picture's own title as its accessible name.
    size_t root = svg.find("<svg");
    // The attributes go in directly after the four characters of "<svg". The title is already
    // escaped, so a quote in it cannot end aria-label early.
    if (root != std::string::npos)
        svg.insert(root + 4, " class=\"chart\" role=\"img\" aria-label=\"" + title + "\"");
    page.add("<figure id=\"" + id + "\"><figcaption>" + title + "</figcaption>\n" + svg + "</figure>\n");
}

}  // namespace

std::string html_text(const std::string& text) {
    std::string out;
    // Escaping comes after visible_text, so whatever that returns is escaped as well. Bytes of
    // multi-byte UTF-8 characters pass unchanged, because none of them equals one of the five
    // ASCII characters handled here.
    for (char c : pc::visible_text(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Copies the document byte by byte from its root element and looks at the end of out after each
// byte to see whether an id or a reference has just begun. Input without "<svg" gives an empty
// string.
std::string inline_svg(const std::string& svg, const std::string& prefix) {
    size_t start = svg.find("<svg");
    if (start == std::string::npos) return "";
    std::string out;
    out.reserve(svg.size() + 4096);
    bool in_tag = false;
    const std::string tag_prefix = prefix + "-";
    std::map<std::string, int> seen;
    for (size_t i = start; i < svg.size(); ++i) {
        char c = svg[i];
        out += c;
        if (c == '<') in_tag = true;
        else if (c == '>') in_tag = false;
        // Text between tags is copied as it is, so a label that happens to contain url(# is not
        // altered.
        if (!in_tag) continue;
        auto follows = [&](const char* what) {
            size_t n = std::strlen(what);
            return out.size() >= n && out.compare(out.size() - n, n, what) == 0;
        };
        // The blank or tab before id keeps longer attribute names that merely end in "id" from
        // matching.
        if (follows(" id=\"") || follows(" id='") || follows("\tid=\"") || follows("\tid='")) {
            // gnuplot gives a plot's key entry and its curve the same id: the second one and
            // any after it get a number, the references (to the first) stay as they are.
            size_t end = svg.find(c, i + 1);
            if (end == std::string::npos) break;
            std::string id = svg.substr(i + 1, end - i - 1);
            // With the prefix "chart1", the first id "a" becomes "chart1-a" and the second
            // "chart1-a-2". c is the opening quote here, so the search above found its partner;
            // setting i to end - 1 lets the loop copy that closing quote next.
            int n = ++seen[id];
            out += tag_prefix + id + (n > 1 ? "-" + std::to_string(n) : "");
            i = end - 1;
        } else if (follows("href=\"#") || follows("href='#") || follows("url(#")) {
            // Only the prefix is added; the name follows from the normal copying, so url(#a)
            // becomes url(#chart1-a) and matches the first element with that id.
            out += tag_prefix;
        }
    }
    return out;
}

std::string html_page(const TrainingRecord& record, const Summary& s, const std::vector<std::string>& svgs) {
    Page page;
    // The policy allows inline styles and no other source, so the stylesheet is written into the
    // page; a linked style sheet, font, image or script would not load.
    page.add("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
             "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
             "<title>Training record</title>\n<style>");
    page.add(kStyle);
    page.add("</style>\n</head>\n<body>\n<h1>Training record</h1>\n");
    size_t documents = record.documents.size();
    // Without tests the page ends here, so the code below can use the first and last day and the
    // plural forms for at least one test.
    if (s.tests == 0) {
        page.add("<p>No tests found in " + std::to_string(documents) + " document" + (documents == 1 ? "" : "s") +
                 ".</p>\n</body>\n</html>\n");
        return page.out;
    }
    page.add("<p>" + std::to_string(s.tests) + " test" + (s.tests == 1 ? "" : "s") + " in " +
             std::to_string(documents) + " document" + (documents == 1 ? "" : "s") + ", " + std::to_string(s.days) +
             " day" + (s.days == 1 ? "" : "s") + " trained, <span class=\"nw\">" + iso_day(s.first) +
             "</span> to <span class=\"nw\">" + iso_day(s.last) + "</span>.</p>\n");
    if (s.unchecked > 0) page.add("<p>" + std::to_string(s.unchecked) + " of them never checked, counted apart.</p>\n");
    if (record.duplicates > 0)
        page.add("<p>" + std::to_string(record.duplicates) + " found again in another document, counted once.</p>\n");

    // The tiny margin keeps a rate that equals the limit except for floating-point rounding in the
    // "good" class.
    auto rate_class = [&](double rate) { return rate <= s.max_errors + 1e-12 ? "good" : "bad"; };

    page.heading(s.monthly ? "Progress by month" : "Progress by week");
    page.open_table({s.monthly ? "Month" : "Week", "Tests", "Best speed", "Median errors", "Median lag"}, {true});
    for (const PeriodRow& p : s.periods) {
        // Starts as "-" and is overwritten only when the period has a lag; a negative best speed
        // below gets the same dash.
        char lag[32] = "-";
        if (p.has_lag) std::snprintf(lag, sizeof lag, "%.1f", p.median_lag);
        page.add("<tr>" + cell(html_text(p.label), "l") + cell(std::to_string(p.tests)) +
                 cell(p.best_speed >= 0 ? std::to_string(p.best_speed) : "-") +
                 cell(percent(p.median_rate), rate_class(p.median_rate)) + cell(lag) + "</tr>\n");
    }
    page.close_table();
    page.add("<p>Best speed: the highest speed of a test with at most " + percent(s.max_errors) + " errors.</p>\n");
    // Charts 0 to 2 belong to this section, 3 to the characters and 4 to the confusions, so the
    // order of svgs must match.
    for (int chart = 0; chart < 3; ++chart) figure(page, svgs, chart, s);

    page.heading("Last tests");
    page.open_table({"Date", "Kind", "Speed", "Result", "Copied", "Errors", "Lag", "Document"},
                    {true, true, false, true, false, false, false, true});
    // The summary holds pointers to tests, so the tests they point to must outlive this call.
    // t->document is an index into record.documents.
    for (const TestRecord* t : s.last_ten) {
        std::string date = iso_minute(t->minute);
        // Index 10 is the separator after the ten characters of YYYY-MM-DD; a blank there reads
        // better in a table.
        date[10] = ' ';
        std::string result =
            t->checked ? "E" + std::to_string(t->errors) + "/" + std::to_string(t->total) : "not checked";
        std::string document = html_text(record.documents[t->document]) + ":" + std::to_string(t->line);
        // Every row must give eight cells to match the headings, so a test that is not rated gets
        // an empty error cell instead of none.
        page.add("<tr>" + cell(date, "l") + cell(kind_name(t->kind), "l") + cell(std::to_string(t->speed)) +
                 cell(result, "l") + cell(std::to_string(t->copied_to) + "/" + std::to_string(t->sent)) +
                 (t->rated() ? cell(percent(t->error_rate()), rate_class(t->error_rate())) : cell("")) +
                 cell(t->has_lag ? std::to_string(t->lag) : "-") + cell(document, "l") + "</tr>\n");
    }
    page.close_table();

    page.heading("Characters");
    page.add("<p>Characters sent at least " + std::to_string(CHAR_ROW_MIN_SENT) + " times, worst first.</p>\n");
    if (s.chars.empty()) {
        page.add("<p>(none yet)</p>\n");
    } else {
        page.open_table({"Char", "Sent", "Wrong", "Missed", "Errors", "Most often copied as"},
                        {true, false, false, false, false, true});
        for (const CharRow& c : s.chars) {
            // A negative confused_with means there is no such character. It must be tested before
            // the cast to uint8_t, which would turn -1 into 255.
            std::string as = c.confused_with >= 0 ? html_text(char_text(uint8_t(c.confused_with))) : "-";
            page.add("<tr>" + cell(html_text(char_text(c.ch)), "l") + cell(std::to_string(c.counts.sent)) +
                     cell(std::to_string(c.counts.wrong)) + cell(std::to_string(c.counts.missed)) +
                     cell(percent(c.rate)) + cell(as, "l") + "</tr>\n");
        }
        page.close_table();
    }
    figure(page, svgs, 3, s);

    page.heading("Most frequent confusions");
    if (s.confusions.empty()) {
        page.add("<p>(none)</p>\n");
    } else {
        page.open_table({"Times", "Sent", "Copied"}, {false, true, true});
        // Here a negative copied stands for a character with nothing copied for it, shown as
        // "nothing".
        for (const ConfusionRow& c : s.confusions)
            page.add("<tr>" + cell(std::to_string(c.count)) + cell(html_text(char_text(c.sent)), "l") +
                     cell(c.copied < 0 ? "nothing" : html_text(char_text(uint8_t(c.copied))), "l") + "</tr>\n");
        page.close_table();
    }
    figure(page, svgs, 4, s);
    page.add("</body>\n</html>\n");
    return page.out;
}

}  // namespace progress
