// The training record: every test found in the copy documents, with the counts per sent
// character and the confusions, as one selection of tests admits them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace progress {

enum class TestKind : uint8_t { letter, number, mix, rufz, rufz_real, text };
constexpr int KIND_COUNT = 6;
const char* kind_name(TestKind kind);
bool kind_from_name(const std::string& name, TestKind& kind);

// One test as its document keeps it.
struct TestRecord {
    uint32_t document = 0;  // index into TrainingRecord::documents
    uint32_t line = 0;      // the header line's number, from 1
    int32_t minute = 0;     // the date and time it began, minutes since 1970-01-01 00:00
    TestKind kind = TestKind::letter;
    int16_t speed = 0;
    bool checked = false;       // the header holds a result
    int32_t errors = 0;         // the header's result: errors over total
    int32_t total = 0;
    bool has_lag = false;       // the header holds an average lag (not "A---")
    int32_t lag = 0;
    int32_t sent = 0;           // check positions holding a sent character
    int32_t copied_to = 0;      // check positions up to the last character typed
    int32_t wrong_to = 0;       // the wrong ones among them

    // Whether the test has an error rate: it was checked and something was sent.
    bool rated() const { return checked && sent > 0; }
    // The share of wrong characters in the copy up to the last one typed; 1 when nothing was.
    double error_rate() const { return copied_to > 0 ? double(wrong_to) / copied_to : 1.0; }
};

// What was sent of one character and how it was copied, in the copy up to the last character
// typed of each checked test.
struct CharCounts {
    uint32_t sent = 0;
    uint32_t wrong = 0;   // copied as another character
    uint32_t missed = 0;  // nothing copied
};

// Which tests count: dates (minutes as in TestRecord) and speeds inclusive.
struct Selection {
    int32_t since = INT32_MIN;
    int32_t until = INT32_MAX;
    int kind = -1;  // a TestKind, or -1 for all
    int16_t min_speed = 0;
    int16_t max_speed = INT16_MAX;
    bool admits(const TestRecord& t) const {
        return t.minute >= since && t.minute <= until && (kind < 0 || int(t.kind) == kind) &&
               t.speed >= min_speed && t.speed <= max_speed;
    }
};

struct TrainingRecord {
    std::vector<std::string> documents;  // as named on the command line or found in a directory
    std::vector<TestRecord> tests;       // checked and never checked, by date
    std::array<CharCounts, 256> chars{};  // by sent character, a to z counted as A to Z
    std::vector<uint32_t> confusion = std::vector<uint32_t>(256 * 256);  // [sent * 256 + copied]
    uint32_t duplicates = 0;             // tests met again in another document, counted once

    uint32_t confused(uint8_t sent, uint8_t copied) const { return confusion[sent * 256u + copied]; }
};

}  // namespace progress
