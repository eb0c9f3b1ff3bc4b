// The summary of a training record: totals, a row per week (per month over more than a year),
// the last ten tests, each character's error rate and the most frequent confusions. The
// terminal and the web page show the same summary.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/progress/training_record.h"

namespace progress {

struct PeriodRow {
    std::string label;         // "2026-W52" or "2026-12"
    int tests = 0;             // checked tests with something sent
    int best_speed = -1;       // the highest speed whose error rate stayed within the bound; -1: none
    double median_rate = 0;    // the median error rate, 0 to 1
    bool has_lag = false;
    double median_lag = 0;
};

struct CharRow {
    uint8_t ch = 0;
    CharCounts counts;
    double rate = 0;           // (wrong + missed) / sent
    int confused_with = -1;    // its most frequent wrong copy, or -1
};

struct ConfusionRow {
    uint8_t sent = 0;
    int copied = -1;           // -1: nothing copied
    uint32_t count = 0;
};

struct Summary {
    int tests = 0;             // all tests selected, checked or not
    int unchecked = 0;         // of them never checked
    int days = 0;              // days with at least one test
    int32_t first = 0, last = 0;
    bool monthly = false;
    double max_errors = 0.05;  // the bound of best_speed
    std::vector<PeriodRow> periods;
    std::vector<const TestRecord*> last_ten;  // oldest first
    std::vector<CharRow> chars;               // sent at least CHAR_ROW_MIN_SENT times, worst first
    std::vector<CharRow> all_chars;           // every character sent, in code order
    std::vector<ConfusionRow> confusions;     // the ten most frequent
};

constexpr uint32_t CHAR_ROW_MIN_SENT = 20;

Summary summarise(const TrainingRecord& record, double max_errors);

// The summary as text for a terminal, with colour when asked.
void print_summary(std::FILE* out, const Summary& summary, const TrainingRecord& record, bool colour);

// A sent or copied character as UTF-8, as the screen shows it (the document's bytes are code
// page 437).
std::string char_text(uint8_t ch);
// "12.5 %"
std::string percent(double rate);

}  // namespace progress
