// The training record read from documents written by hand for what they show: blocks with and
// without a header the trainer wrote, tests never checked, an aborted test, AutoSpace copy,
// the line layout of call signs and Text Out, two-digit years, a document saved twice, and the
// files that are not copy documents.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/progress/document_builder.h"
#include "tests/progress/record_fixture.h"
#include "tools/progress/calendar.h"

using namespace document_builder;
using progress::TestKind;
using progress::TestRecord;

namespace {

// Six tests in one document, each showing one thing; the numbers a trainee would count.
std::string six_tests() {
    return document({
        line("ABCDE", "ABCDE"),  // the first block has no header: not a test
        header(200, "261224 2015", "A2", "E2/10"),
        line("ABXDE FGH J", groups("ABCDEFGHIJ")),  // C copied as X, I missed
        separator(),                                // F2: a separator, not a header
        line("QQQQQ", "QQQQQ"),
        header(210, "261225 0930"),  // never checked: the text still masked
        line("AB", groups("*****")),
        header(300, "261226 1000", "A1", "E25/30"),  // ended with Esc: 5 of 30 heard and copied
        line("ABCDE", groups("ABCDEFGHIJKLMNOPQRSTUVWXYZABCD")),
        header(250, "261227 1100", "A0", "E2/10"),  // AutoSpace: a short group closed with its mark
        line("ABC  \x1b" "FGHIJ", groups("ABCDEFGHIJ")),
        header(300, "261228 1200", "A3", "E1/31"),  // call signs, 36 a line
        line("DL1ABC W1AV JA1XYZ VK2ABC OH2BH K1AR", "DL1ABC W1AW JA1XYZ VK2ABC OH2BH K1AR"),
        header(200, "261229 1300", "A-1", "E0/36"),  // Text Out keeps the file's case
        line("THE QUICK BROWN FOX JUMPS OVER THE L", "The quick brown fox jumps over the l"),
        line("AZY DOG.", "azy dog."),
    });
}

const TestRecord& at_line(const progress::TrainingRecord& r, uint32_t line) {
    for (const TestRecord& t : r.tests)
        if (t.line == line) return t;
    static TestRecord none;
    ADD_FAILURE() << "no test at line " << line;
    return none;
}

}  // namespace

TEST_F(RecordDirectory, EachTestWithTheNumbersItShows) {
    write("DOC.TXT", six_tests());
    progress::TrainingRecord r = read();
    ASSERT_EQ(r.tests.size(), 6u);
    struct Want {
        uint32_t line;
        const char* date;
        TestKind kind;
        int speed;
        bool checked;
        int errors, total;
        bool has_lag;
        int lag, sent, copied_to, wrong_to;
    };
    for (const Want& w : {
             Want{2, "2026-12-24T20:15", TestKind::letter, 200, true, 2, 10, true, 2, 10, 10, 2},
             Want{6, "2026-12-25T09:30", TestKind::mix, 210, false, 0, 0, false, 0, 5, 2, 2},
             Want{8, "2026-12-26T10:00", TestKind::letter, 300, true, 25, 30, true, 1, 30, 5, 0},
             Want{10, "2026-12-27T11:00", TestKind::letter, 250, true, 2, 10, true, 0, 10, 10, 2},
             Want{12, "2026-12-28T12:00", TestKind::rufz_real, 300, true, 1, 31, true, 3, 31, 31, 1},
             Want{14, "2026-12-29T13:00", TestKind::text, 200, true, 0, 36, true, -1, 36, 36, 0},
         }) {
        const TestRecord& t = at_line(r, w.line);
        SCOPED_TRACE(w.line);
        EXPECT_EQ(progress::iso_minute(t.minute), w.date);
        EXPECT_EQ(progress::kind_name(t.kind), std::string(progress::kind_name(w.kind)));
        EXPECT_EQ(t.speed, w.speed);
        EXPECT_EQ(t.checked, w.checked);
        EXPECT_EQ(t.errors, w.errors);
        EXPECT_EQ(t.total, w.total);
        EXPECT_EQ(t.has_lag, w.has_lag);
        EXPECT_EQ(t.lag, w.lag);
        EXPECT_EQ(t.sent, w.sent);
        EXPECT_EQ(t.copied_to, w.copied_to);
        EXPECT_EQ(t.wrong_to, w.wrong_to);
    }
    // The aborted test reads as 0 errors in what was copied, not as 25 of 30.
    EXPECT_DOUBLE_EQ(at_line(r, 8).error_rate(), 0.0);
    EXPECT_TRUE(at_line(r, 8).rated());
    EXPECT_FALSE(at_line(r, 6).rated());
}

TEST_F(RecordDirectory, CharactersCountOnlyCheckedCopyUpToTheLastTyped) {
    write("DOC.TXT", six_tests());
    progress::TrainingRecord r = read();
    // C: once wrong (as X) in the first test, right in the aborted and AutoSpace ones.
    EXPECT_EQ(r.chars['C'].sent, 6u);  // first, aborted, AutoSpace, two call signs, Text Out's quick
    EXPECT_EQ(r.chars['C'].wrong, 1u);
    EXPECT_EQ(r.confused('C', 'X'), 1u);
    // I missed in the first test; the aborted test's I was never sent, so never counted.
    EXPECT_EQ(r.chars['I'].missed, 1u);
    EXPECT_EQ(r.chars['I'].sent, 3u);  // first, AutoSpace, Text Out (quick)
    // D and E after AutoSpace's mark: nothing copied.
    EXPECT_EQ(r.chars['D'].missed, 1u);
    EXPECT_EQ(r.chars['E'].missed, 1u);
    // W of W1AW copied as V; Text Out's lower case counts as its capital; the masked test adds nothing.
    EXPECT_EQ(r.confused('W', 'V'), 1u);
    EXPECT_EQ(r.chars['T'].sent, 2u);
    EXPECT_EQ(r.chars['t'].sent, 0u);
    EXPECT_EQ(r.chars['*'].sent, 0u);
    EXPECT_EQ(r.chars['Q'].sent, 1u);  // Text Out's quick; the headerless blocks are not tests
}

TEST_F(RecordDirectory, KindFromLayoutAndSentCharacters) {
    struct Case {
        std::string block;
        TestKind kind;
    };
    std::string calls = "DL1ABC W1AW JA1XYZ VK2ABC OH2BH K1AR";
    for (const Case& c : {
             Case{line("", groups("ABCDEFGHIJ")), TestKind::letter},
             Case{line("", groups("0123456789")), TestKind::number},
             Case{line("", groups("AB?DE12345")), TestKind::mix},
             Case{line("", groups("ABCDE12345")), TestKind::rufz},  // no sign: the slash's pool
             Case{line("", groups("AB/DE12345")), TestKind::rufz},
             Case{line("", groups("ABCDEFG/IJ")), TestKind::rufz},
             Case{line("", groups("**********")), TestKind::mix},  // masked: the widest pool
             Case{line("", calls), TestKind::rufz_real},
             Case{line("", "CQ CQ DE DL1ABC DL1ABC PSE K QRZ ?"), TestKind::text},
             Case{line("", "****** **** ****** ****** ***** ****"), TestKind::text},
         }) {
        write("KIND.TXT", document({header(200, "261224 2015", "A0", "E0/0"), c.block}));
        progress::TrainingRecord r = read();
        ASSERT_EQ(r.tests.size(), 1u) << c.block;
        EXPECT_STREQ(progress::kind_name(r.tests[0].kind), progress::kind_name(c.kind)) << c.block;
    }
}

TEST_F(RecordDirectory, TwoDigitYearsAndHeadersThatAreNotTheTrainers) {
    write("YEARS.TXT", document({
                           header(150, "981231 2359", "A---", "E0/5"), line("ABCDE", "ABCDE"),
                           header(150, "790101 0000", "A---", "E0/5"), line("ABCDE", "ABCDE"),
                           header(150, "800101 0000", "A---", "E0/5"), line("ABCDE", "ABCDE"),
                           header(150, "991332 1200", "A---", "E0/5"), line("ABCDE", "ABCDE"),  // no such day
                           header(150, "990228 2460", "A---", "E0/5"), line("ABCDE", "ABCDE"),  // no such time
                           separator().replace(42, 4, "X200"), line("ABCDE", "ABCDE"),
                       }));
    progress::TrainingRecord r = read();
    ASSERT_EQ(r.tests.size(), 3u);
    EXPECT_EQ(progress::iso_minute(r.tests[0].minute), "1980-01-01T00:00");
    EXPECT_EQ(progress::iso_minute(r.tests[1].minute), "1998-12-31T23:59");
    EXPECT_EQ(progress::iso_minute(r.tests[2].minute), "2079-01-01T00:00");
    for (const TestRecord& t : r.tests) EXPECT_FALSE(t.has_lag);  // A---
}

TEST_F(RecordDirectory, ADocumentSavedAgainUnderAnotherNameCountsOnce) {
    write("OLD.TXT", six_tests(), 3600);
    write("NEW.TXT", six_tests() + document({header(220, "261230 0800", "A2", "E0/5"), line("ABCDE", "ABCDE")}));
    progress::TrainingRecord r = read();
    EXPECT_EQ(r.tests.size(), 7u);
    EXPECT_EQ(r.duplicates, 6u);
    for (const TestRecord& t : r.tests) EXPECT_EQ(r.documents[t.document], path("NEW.TXT"));  // the later save
    EXPECT_EQ(r.chars['C'].wrong, 1u);
}

TEST_F(RecordDirectory, FilesThatAreNotCopyDocumentsAreSkippedWithTheirReason) {
    write("GOOD.TXT", six_tests());
    write("PLAIN.txt", "just some text\r\n");
    write("BINARY.TXT", std::string("\xc4\xc4\0\xc4\r\n", 6));
    write("NOTES.DOC", "not named like a document");
    ASSERT_EQ(mkdir(path("FOLDER.TXT").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(path("PIPE.TXT").c_str(), 0644), 0);  // must not block the reader
    ASSERT_EQ(symlink("/nonexistent/x", path("LINK.TXT").c_str()), 0);
    std::string errors;
    progress::TrainingRecord r = read({}, &errors);
    EXPECT_EQ(r.tests.size(), 6u);
    EXPECT_EQ(skipped, 5);
    for (const char* want : {"PLAIN.txt: skipped: is not a copy document (it has no separator line)",
                             "BINARY.TXT: skipped: is a binary file (it holds NUL bytes)",
                             "FOLDER.TXT: skipped: is a directory", "PIPE.TXT: skipped: is not a regular file",
                             "LINK.TXT: skipped: No such file or directory"})
        EXPECT_NE(errors.find(want), std::string::npos) << want << "\n" << errors;
    EXPECT_EQ(errors.find("NOTES"), std::string::npos);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 5);
}

TEST_F(RecordDirectory, SelectionNarrowsTestsAndCharacters) {
    write("DOC.TXT", six_tests());
    progress::Selection s;
    ASSERT_TRUE(progress::parse_date_argument("2026-12-26", false, s.since));
    ASSERT_TRUE(progress::parse_date_argument("2026-12-28", true, s.until));
    progress::TrainingRecord r = read(s);
    ASSERT_EQ(r.tests.size(), 3u);  // lines 8, 10 and 12
    EXPECT_EQ(r.tests.front().line, 8u);
    EXPECT_EQ(r.tests.back().line, 12u);
    EXPECT_EQ(r.confused('C', 'X'), 0u);  // the first test's
    EXPECT_EQ(r.chars['I'].missed, 0u);

    progress::Selection k;
    k.kind = int(TestKind::letter);
    k.min_speed = 250;
    r = read(k);
    ASSERT_EQ(r.tests.size(), 2u);  // the aborted test at 300 and the AutoSpace one at 250
    EXPECT_EQ(r.chars['W'].sent, 0u);
}
