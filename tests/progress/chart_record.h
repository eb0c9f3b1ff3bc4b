// A small training record for the charts and the page, from documents written by hand: three
// checked tests a week apart at 100, 120 and 150 characters a minute and one never checked.
//   2026-01-05 10:00  S100 A1   sent ABCDEFGHIJ, J copied as X          10 %
//   2026-01-12 10:00  S120 A3   C copied as X, nothing copied for I     20 %
//   2026-01-19 20:30  S150 A--- all right                                0 %
//   2026-01-26 10:00  S150      never checked
// C, I and J are each wrong once in three; the others never.
#pragma once
#include <fstream>
#include <sstream>

#include "tests/progress/document_builder.h"
#include "tests/progress/record_fixture.h"
#include "tools/progress/summary.h"

// A file the charts or the page were written to, whole.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ChartRecord : public RecordDirectory {
protected:
    void SetUp() override {
        RecordDirectory::SetUp();
        using namespace document_builder;
        const std::string sent = groups("ABCDEFGHIJ");
        write("JANUARY.TXT", document({header(100, "260105 1000", "A1", "E1/10"), line("ABCDE FGHIX", sent),
                                       header(120, "260112 1000", "A3", "E2/10"), line("ABXDE FGH J", sent),
                                       header(150, "260119 2030", "A---", "E0/10"), line("ABCDE FGHIJ", sent),
                                       header(150, "260126 1000"), line("", sent)}));
        record = read();
        summary = progress::summarise(record, 0.05);
    }
    progress::TrainingRecord record;
    progress::Summary summary;
};
