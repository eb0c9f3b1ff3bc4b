/*
 * Reduces a training record to rows and prints them as text tables. summarise goes once over the
 * tests, grouping the rated ones by week or month, and once over the 256 character codes for error
 * rates and confusions. It needs the tests sorted by date, because the first and last dates and
 * the last ten tests are read from the ends of the list. The summary points into record.tests, so
 * the record must outlive it and its tests must not be moved or resized meanwhile.
 */
#include "tools/progress/summary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "pc/terminal/cp437.h"
#include "tools/progress/calendar.h"

namespace progress {

namespace {

constexpr int32_t MINUTES_PER_DAY = 24 * 60;
constexpr size_t LAST_TESTS = 10;
constexpr size_t CONFUSIONS = 10;

// Reorders v. nth_element puts the upper middle value at m with nothing larger before it, so for
// an even count the lower middle is the maximum of the first half. For 0.1, 0.4, 0.2, 0.3, m is 2,
// upper 0.3, lower 0.2 and the result 0.25. An empty v gives 0.
double median(std::vector<double>& v) {
    if (v.empty()) return 0;
    size_t m = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + long(m), v.end());
    double upper = v[m];
    if (v.size() % 2) return upper;
    double lower = *std::max_element(v.begin(), v.begin() + long(m));
    return (lower + upper) / 2;
}

// Collects the rated tests of one week or month, since a median needs all the values at hand.
struct Period {
    std::string label;
    std::vector<double> rates, lags;
    int best_speed = -1;
};

// Colour escapes, or nothing.
struct Paint {
    bool on;
    const char* bold() const { return on ? "\033[1m" : ""; }
    const char* bad() const { return on ? "\033[31m" : ""; }
    const char* good() const { return on ? "\033[32m" : ""; }
    const char* off() const { return on ? "\033[0m" : ""; }
};

// Pads UTF-8 text to a width in characters (left-aligned).
std::string pad(const std::string& s, size_t width) {
    size_t chars = 0;
    // Counts the bytes that do not continue a character (10xxxxxx). "é" is two bytes but one
    // character, so a width of 4 adds three spaces.
    for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
    return chars >= width ? s : s + std::string(width - chars, ' ');
}

}  // namespace

std::string char_text(uint8_t ch) { return pc::cp437_utf8(ch); }

std::string percent(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", rate * 100);
    return text;
}

Summary summarise(const TrainingRecord& record, double max_errors) {
    Summary s;
    s.max_errors = max_errors;
    s.tests = int(record.tests.size());
    // front and back below need at least one test.
    if (record.tests.empty()) return s;
    s.first = record.tests.front().minute;
    s.last = record.tests.back().minute;
    // More than 525600 minutes; a span of exactly 365 days is still shown by week.
    s.monthly = s.last - s.first > 365 * MINUTES_PER_DAY;

    std::set<int32_t> days;
    std::map<int32_t, Period> periods;
    for (const TestRecord& t : record.tests) {
        days.insert(t.minute / MINUTES_PER_DAY);  // every date lies after 1980
        if (!t.checked) ++s.unchecked;
        // Unrated tests count in the totals and days but open no period, so a week with nothing
        // else gets no row.
        if (!t.rated()) continue;
        int32_t key = 0;
        // The label function also sets key, which groups the tests; the map then yields the
        // periods in ascending key order.
        std::string label = s.monthly ? month_label(t.minute, key) : week_label(t.minute, key);
        Period& p = periods[key];
        p.label = label;
        p.rates.push_back(t.error_rate());
        if (t.has_lag) p.lags.push_back(t.lag);
        // The small tolerance lets in a rate that exceeds the bound only by floating-point
        // rounding.
        if (t.error_rate() <= max_errors + 1e-12) p.best_speed = std::max(p.best_speed, int(t.speed));
    }
    s.days = int(days.size());
    for (auto& [key, p] : periods) {
        PeriodRow row;
        row.label = p.label;
        row.tests = int(p.rates.size());
        row.best_speed = p.best_speed;
        row.median_rate = median(p.rates);
        // Tells a median lag of 0 from no lag at all, for which median also gives 0.
        row.has_lag = !p.lags.empty();
        row.median_lag = median(p.lags);
        s.periods.push_back(row);
    }

    // Sizes are unsigned, so the subtraction is guarded: 25 tests start at 15, 7 tests at 0.
    size_t from = record.tests.size() > LAST_TESTS ? record.tests.size() - LAST_TESTS : 0;
    for (size_t i = from; i < record.tests.size(); ++i) s.last_ten.push_back(&record.tests[i]);

    std::vector<ConfusionRow> confusions;
    for (int c = 0; c < 256; ++c) {
        const CharCounts& counts = record.chars[size_t(c)];
        // Also keeps the division below from dividing by zero.
        if (counts.sent == 0) continue;
        CharRow row;
        row.ch = uint8_t(c);
        row.counts = counts;
        // 40 sent with 3 wrong and 1 missed gives 0.1.
        row.rate = double(counts.wrong + counts.missed) / counts.sent;
        uint32_t most = 0;
        for (int x = 0; x < 256; ++x) {
            uint32_t n = record.confused(uint8_t(c), uint8_t(x));
            if (n == 0) continue;
            confusions.push_back(ConfusionRow{uint8_t(c), x, n});
            // Strictly greater, so of equally frequent wrong copies the one with the lowest code
            // stays.
            if (n > most) most = n, row.confused_with = x;
        }
        // Missed characters compete with the wrong copies for a place in the list, but never
        // become confused_with.
        if (counts.missed > 0) confusions.push_back(ConfusionRow{uint8_t(c), -1, counts.missed});
        s.all_chars.push_back(row);
        if (counts.sent >= CHAR_ROW_MIN_SENT) s.chars.push_back(row);
    }
    // At equal rates the character sent more often comes first, and after that the lower code, as
    // the sort is stable.
    std::stable_sort(s.chars.begin(), s.chars.end(), [](const CharRow& a, const CharRow& b) {
        if (a.rate != b.rate) return a.rate > b.rate;
        return a.counts.sent > b.counts.sent;
    });
    std::stable_sort(confusions.begin(), confusions.end(),
                     [](const ConfusionRow& a, const ConfusionRow& b) { return a.count > b.count; });
    // Cut after sorting, so the most frequent remain; the test keeps resize from adding empty rows
    // to a short list.
    if (confusions.size() > CONFUSIONS) confusions.resize(CONFUSIONS);
    s.confusions = confusions;
    return s;
}

void print_summary(std::FILE* out, const Summary& s, const TrainingRecord& record, bool colour) {
    Paint paint{colour};
    if (s.tests == 0) {
        std::fprintf(out, "No tests found in %zu document%s.\n", record.documents.size(),
                     record.documents.size() == 1 ? "" : "s");
        return;
    }
    std::fprintf(out, "%sTraining record%s: %d test%s in %zu document%s, %d day%s trained, %s to %s\n",
                 paint.bold(), paint.off(), s.tests, s.tests == 1 ? "" : "s", record.documents.size(),
                 record.documents.size() == 1 ? "" : "s", s.days, s.days == 1 ? "" : "s", iso_day(s.first).c_str(),
                 iso_day(s.last).c_str());
    if (s.unchecked > 0)
        std::fprintf(out, "%d of them never checked, counted apart.\n", s.unchecked);
    if (record.duplicates > 0)
        std::fprintf(out, "%u found again in another document, counted once.\n", record.duplicates);

    // The same bound and tolerance as for best_speed, so a rate that qualifies there is also shown
    // as good.
    auto rate_colour = [&](double rate) { return rate <= s.max_errors + 1e-12 ? paint.good() : paint.bad(); };

    std::fprintf(out, "\n%s%-9s  Tests  Best speed  Median errors  Median lag%s\n", paint.bold(),
                 s.monthly ? "Month" : "Week", paint.off());
    for (const PeriodRow& p : s.periods) {
        char best[16] = "-", lag[16] = "-";
        if (p.best_speed >= 0) std::snprintf(best, sizeof best, "%d", p.best_speed);
        if (p.has_lag) std::snprintf(lag, sizeof lag, "%.1f", p.median_lag);
        // The colour escapes are arguments of their own, outside %13s, because printf would count
        // their bytes towards the width.
        std::fprintf(out, "%-9s  %5d  %10s  %s%13s%s  %10s\n", p.label.c_str(), p.tests, best,
                     rate_colour(p.median_rate), percent(p.median_rate).c_str(), paint.off(), lag);
    }
    std::fprintf(out, "Best speed: the highest speed of a test with at most %s errors.\n",
                 percent(s.max_errors).c_str());

    std::fprintf(out, "\n%sLast tests%s\n%s%-16s  %-9s  %5s  %-11s  %9s  %7s  %4s%s\n", paint.bold(), paint.off(),
                 paint.bold(), "Date", "Kind", "Speed", "Result", "Copied", "Errors", "Lag", paint.off());
    for (const TestRecord* t : s.last_ten) {
        std::string date = iso_minute(t->minute);
        // Index 10 follows the ten characters of YYYY-MM-DD, so the separator there becomes a
        // space.
        date[10] = ' ';
        char result[24] = "not checked", copied[24] = "", errors[24] = "", lag[16] = "-";
        // This is the result stored in the header, while the error column is worked out from
        // wrong_to and copied_to: 3 wrong of 40 copied shows 7.5 %, whatever the header says.
        if (t->checked) std::snprintf(result, sizeof result, "E%d/%d", t->errors, t->total);
        std::snprintf(copied, sizeof copied, "%d/%d", t->copied_to, t->sent);
        if (t->rated()) std::snprintf(errors, sizeof errors, "%s", percent(t->error_rate()).c_str());
        if (t->has_lag) std::snprintf(lag, sizeof lag, "%d", t->lag);
        std::fprintf(out, "%-16s  %-9s  %5d  %-11s  %9s  %s%7s%s  %4s\n", date.c_str(), kind_name(t->kind), t->speed,
                     result, copied, t->rated() ? rate_colour(t->error_rate()) : "", errors,
                     t->rated() ? paint.off() : "", lag);
    }

    std::fprintf(out, "\n%sCharacters sent at least %u times, worst first%s\n", paint.bold(), CHAR_ROW_MIN_SENT,
                 paint.off());
    if (s.chars.empty()) std::fprintf(out, "(none yet)\n");
    else std::fprintf(out, "%sChar      Sent    Wrong   Missed   Errors  Most often copied as%s\n", paint.bold(), paint.off());
    for (const CharRow& c : s.chars) {
        std::string as = c.confused_with >= 0 ? char_text(uint8_t(c.confused_with)) : "-";
        // pad and not a printf width, since a character may take several bytes in UTF-8.
        std::fprintf(out, "%s  %8u  %7u  %7u  %7s  %s\n", pad(char_text(c.ch), 4).c_str(), c.counts.sent,
                     c.counts.wrong, c.counts.missed, percent(c.rate).c_str(), as.c_str());
    }

    std::fprintf(out, "\n%sMost frequent confusions%s\n", paint.bold(), paint.off());
    if (s.confusions.empty()) std::fprintf(out, "(none)\n");
    for (const ConfusionRow& c : s.confusions) {
        // Tested before the cast below, which would turn -1 into character 255.
        if (c.copied < 0)
            std::fprintf(out, "%6u  sent %s, nothing copied\n", c.count, char_text(c.sent).c_str());
        else
            std::fprintf(out, "%6u  sent %s, copied %s\n", c.count, char_text(c.sent).c_str(),
                         char_text(uint8_t(c.copied)).c_str());
    }
}

}  // namespace progress
