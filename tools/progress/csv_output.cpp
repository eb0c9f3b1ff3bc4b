/*
 * Builds both tables as strings in memory, one row call for the heading and one for each record.
 * Each value passes through field, so quoting is decided in a single place and callers hand over
 * plain text.
 */
#include "tools/progress/csv_output.h"

#include "tools/progress/calendar.h"

namespace progress {

namespace {

// Quotes inside a quoted field are doubled: a"b becomes "a""b".
std::string field(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void row(std::string& out, std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& f : fields) {
        if (!first) out += ',';
        out += field(f);
        first = false;
    }
    out += "\r\n";
}

}  // namespace

std::string tests_csv(const TrainingRecord& record) {
    std::string out;
    row(out, {"document", "line", "date", "kind", "speed", "errors", "total", "lag", "checked", "copied_to"});
    for (const TestRecord& t : record.tests) {
        // Errors and total stay empty for an unchecked test, and lag when there is none, so a
        // missing value cannot be read as zero.
        row(out, {record.documents[t.document], std::to_string(t.line), iso_minute(t.minute), kind_name(t.kind),
                  std::to_string(t.speed), t.checked ? std::to_string(t.errors) : "",
                  t.checked ? std::to_string(t.total) : "", t.has_lag ? std::to_string(t.lag) : "",
                  t.checked ? "1" : "0", std::to_string(t.copied_to)});
    }
    return out;
}

std::string chars_csv(const Summary& summary) {
    std::string out;
    row(out, {"char", "sent", "wrong", "missed", "confused_with"});
    for (const CharRow& c : summary.all_chars) {
        // A negative confused_with means no such character and gives an empty field.
        row(out, {char_text(c.ch), std::to_string(c.counts.sent), std::to_string(c.counts.wrong),
                  std::to_string(c.counts.missed), c.confused_with >= 0 ? char_text(uint8_t(c.confused_with)) : ""});
    }
    return out;
}

}  // namespace progress
