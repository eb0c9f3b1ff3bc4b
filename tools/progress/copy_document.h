// The tests of one copy document: its lines as the trainer loads them, the header lines the
// trainer wrote, and each test's block read position by position by the trainer's copy check.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/progress/training_record.h"

namespace progress {

using DocumentLine = std::array<uint8_t, 80>;

// The lines of a document file, at most as many as the trainer loads. False, with the reason,
// for a file that is not a copy document: one holding NUL bytes, or one without any separator.
bool document_lines(const std::vector<uint8_t>& bytes, std::vector<DocumentLine>& lines, std::string& reason);

// What a header line holds. False when the line is not a header the trainer wrote: a
// separator with the speed at its place and a valid date and time at theirs.
struct Header {
    int16_t speed = 0;
    int32_t minute = 0;
    bool checked = false;  // a result "E" errors "/" total
    int32_t errors = 0, total = 0;
    bool has_lag = false;  // an average "A" lag; "A---" and an unwritten field have none
    int32_t lag = 0;
};
bool read_header(const uint8_t* line, Header& header);

// One check position of a test: the sent character, what was copied under it, and whether
// the copy check counts it right.
struct Position {
    uint8_t sent;
    uint8_t copy;
    bool right;
};
// Whether the copy cell holds something typed: neither blank nor AutoSpace's group-end mark.
bool typed(uint8_t copy);

// Calls found(test, identity, positions) for every test of the document, in order. identity
// is the same for the same test in any document (its header's speed and date and its sent
// text); positions are the test's check positions in order, valid during the call.
void for_each_test(const std::vector<DocumentLine>& lines, uint32_t document,
                   const std::function<void(const TestRecord&, uint64_t, const std::vector<Position>&)>& found);

// The kind of a test from its layout and its sent characters (see the manual page).
TestKind test_kind(const std::vector<DocumentLine>& lines, size_t first, size_t last, bool line_layout);

}  // namespace progress
