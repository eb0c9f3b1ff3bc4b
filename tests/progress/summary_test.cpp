// The summary and the comma-separated outputs of a training record made by hand: periods by
// week or month, the best speed within the error bound, medians, the last tests, the weakest
// characters and the confusions; RFC 4180 rows with the exact header rows.
#include <gtest/gtest.h>

#include "tools/progress/calendar.h"
#include "tools/progress/csv_output.h"
#include "tools/progress/summary.h"

using namespace progress;

namespace {

// An unparsable date fails the running test through EXPECT and the helper carries on; ASSERT would
// not compile here, because the function returns a value.
int32_t at(const char* date) {
    int32_t m = 0;
    EXPECT_TRUE(parse_date_argument(date, false, m)) << date;
    return m;
}

// A negative lag stands for no lag at all, and a negative sent means as many as were copied.
// Errors equals wrong_to, so a case that needs the header's count to differ from the recount must
// overwrite the field afterwards.
TestRecord test(const char* date, int speed, int copied_to, int wrong_to, int lag = 1, bool checked = true,
                int sent = -1) {
    TestRecord t;
    t.minute = at(date);
    t.speed = int16_t(speed);
    t.checked = checked;
    t.sent = t.total = sent >= 0 ? sent : copied_to;
    t.errors = wrong_to;
    t.copied_to = copied_to;
    t.wrong_to = wrong_to;
    t.has_lag = lag >= 0;
    t.lag = lag;
    return t;
}

}  // namespace

TEST(Summary, WeeksWithBestSpeedAndMedians) {
    TrainingRecord r;
    r.documents = {"DOC.TXT"};
    r.tests = {
        test("2026-12-21T10:00", 200, 100, 2, 1),   // Monday of week 52: 2 %
        test("2026-12-22T10:00", 210, 100, 5, 3),   // 5 %: still within the bound
        test("2026-12-27T10:00", 220, 100, 20, 5),  // Sunday, the same week: 20 %
        test("2026-12-28T10:00", 230, 100, 8, 2),   // week 53 of 2026
        test("2026-12-28T11:00", 240, 0, 0, -1, false),  // never checked
        test("2027-01-04T09:00", 250, 0, 0, -1, true, 90),  // nothing typed: every character wrong
    };
    // The bound is inclusive: 5 wrong of 100 is exactly 0.05 and still counts.
    Summary s = summarise(r, 0.05);
    EXPECT_EQ(s.tests, 6);
    EXPECT_EQ(s.unchecked, 1);
    // Six tests fall on five days, because 28 December has two.
    EXPECT_EQ(s.days, 5);
    EXPECT_FALSE(s.monthly);
    ASSERT_EQ(s.periods.size(), 3u);
    EXPECT_EQ(s.periods[0].label, "2026-W52");
    EXPECT_EQ(s.periods[0].tests, 3);
    // 220 was faster, but at 20 % it lies outside the bound, so 210 at 5 % is the best of the
    // week.
    EXPECT_EQ(s.periods[0].best_speed, 210);
    // The middle of 0.02, 0.05 and 0.20.
    EXPECT_DOUBLE_EQ(s.periods[0].median_rate, 0.05);
    EXPECT_DOUBLE_EQ(s.periods[0].median_lag, 3);
    EXPECT_EQ(s.periods[1].label, "2026-W53");
    // -1 means no test qualified: the one at 230 has 8 % wrong, and the unchecked one at 240 does
    // not count although it has no errors.
    EXPECT_EQ(s.periods[1].best_speed, -1);
    EXPECT_DOUBLE_EQ(s.periods[1].median_lag, 2);
    EXPECT_EQ(s.periods[2].label, "2027-W01");
    // With nothing copied there is no copy to divide by, yet 90 characters were sent, so the rate
    // is 1 and not 0.
    EXPECT_DOUBLE_EQ(s.periods[2].median_rate, 1.0);
    EXPECT_FALSE(s.periods[2].has_lag);
    // A looser bound takes the faster test.
    EXPECT_EQ(summarise(r, 0.20).periods[0].best_speed, 220);
    // At a bound of zero even the 2 % test drops out.
    EXPECT_EQ(summarise(r, 0.0).periods[0].best_speed, -1);
    ASSERT_EQ(s.last_ten.size(), 6u);
    EXPECT_EQ(s.last_ten.back()->speed, 250);
}

TEST(Summary, MonthsOverMoreThanAYearAndTheLastTenTests) {
    TrainingRecord r;
    for (int i = 0; i < 14; ++i) {
        // For i from 0 to 11 this gives months 01 to 12 of 2025; the last two passes are replaced
        // by January and February 2026, which takes the span past a year.
        std::string date = "2025-" + std::string(i < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "-15T20:00";
        if (i >= 12) date = "2026-0" + std::to_string(i - 11) + "-16T20:00";
        r.tests.push_back(test(date.c_str(), 100 + 10 * i, 50, i % 3));
    }
    Summary s = summarise(r, 0.05);
    EXPECT_TRUE(s.monthly);
    ASSERT_EQ(s.periods.size(), 14u);
    EXPECT_EQ(s.periods.front().label, "2025-01");
    EXPECT_EQ(s.periods.back().label, "2026-02");
    ASSERT_EQ(s.last_ten.size(), 10u);
    // The list runs from oldest to newest: of i = 0 to 13 the last ten are 4 to 13, so the speeds
    // go from 100 + 40 to 100 + 130.
    EXPECT_EQ(s.last_ten.front()->speed, 140);
    EXPECT_EQ(s.last_ten.back()->speed, 230);
}

TEST(Summary, CharactersWorstFirstAndTheTenMostFrequentConfusions) {
    TrainingRecord r;
    r.tests = {test("2026-12-21T10:00", 200, 100, 2)};
    // Fills the counts directly; the confusion table below is set separately, so the two need not
    // add up.
    auto chars = [&](char c, uint32_t sent, uint32_t wrong, uint32_t missed) {
        r.chars[uint8_t(c)] = CharCounts{sent, wrong, missed};
    };
    // Wrong and missed both count as errors: (6 + 2) / 40.
    chars('H', 40, 6, 2);   // 20 %
    chars('S', 100, 5, 0);  // 5 %
    chars('5', 25, 5, 5);   // 40 %
    chars('E', 19, 19, 0);  // sent too seldom for the table
    // The index is the sent character times 256 plus the copied one.
    r.confusion['H' * 256 + 'S'] = 4;
    r.confusion['H' * 256 + '5'] = 2;
    r.confusion['S' * 256 + 'H'] = 5;
    r.confusion['5' * 256 + 'H'] = 3;
    r.confusion['5' * 256 + 'S'] = 2;
    r.confusion['E' * 256 + 'I'] = 19;
    Summary s = summarise(r, 0.05);
    ASSERT_EQ(s.chars.size(), 3u);
    EXPECT_EQ(s.chars[0].ch, '5');
    EXPECT_EQ(s.chars[1].ch, 'H');
    EXPECT_EQ(s.chars[2].ch, 'S');
    // S was copied for H four times, 5 only twice.
    EXPECT_EQ(s.chars[1].confused_with, 'S');
    ASSERT_EQ(s.all_chars.size(), 4u);
    EXPECT_EQ(s.all_chars[0].ch, '5');  // code order
    EXPECT_EQ(s.all_chars[1].ch, 'E');
    // Six pairs from the table plus two rows for missed characters, H with 2 and 5 with 5; S and E
    // missed none.
    ASSERT_EQ(s.confusions.size(), 8u);
    EXPECT_EQ(s.confusions[0].sent, 'E');
    EXPECT_EQ(s.confusions[0].copied, 'I');
    EXPECT_EQ(s.confusions[1].count, 5u);  // S as H, or 5 with nothing copied
    bool missed_five = false;
    // A copied value of -1 marks a missed character. The row is searched for because it ties at 5
    // with S copied as H, so its place is not fixed here.
    for (const ConfusionRow& c : s.confusions) missed_five = missed_five || (c.sent == '5' && c.copied == -1 && c.count == 5);
    EXPECT_TRUE(missed_five);
    // Twenty new pairs, A to T each copied as Z, make 28 candidates, of which ten may stay.
    for (int i = 0; i < 20; ++i) r.confusion[size_t('A' + i) * 256 + 'Z'] = 1;
    EXPECT_EQ(summarise(r, 0.05).confusions.size(), 10u);
}

TEST(Summary, PrintedWithColourOnlyWhenAsked) {
    TrainingRecord r;
    r.documents = {"DOC.TXT"};
    r.tests = {test("2026-12-21T10:00", 200, 100, 2), test("2026-12-22T10:00", 300, 100, 30)};
    r.chars['H'] = CharCounts{40, 6, 2};
    r.confusion['H' * 256 + 'S'] = 6;
    Summary s = summarise(r, 0.05);
    for (bool colour : {false, true}) {
        char* buffer = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&buffer, &size);
        print_summary(out, s, r, colour);
        // The stream sets buffer and size reliably only once it is flushed or closed, so this must
        // come before the text is read; the buffer is then ours to free.
        std::fclose(out);
        std::string text(buffer, size);
        std::free(buffer);
        EXPECT_EQ(text.find('\033') != std::string::npos, colour);
        for (const char* want : {"2 tests in 1 document, 2 days trained, 2026-12-21 to 2026-12-22", "2026-W52",
                                 "2026-12-22 10:00", "E30/100", "30.0 %", "sent H, copied S", "20.0 %"})
            EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    }
}

TEST(Csv, TestsAndCharactersWithTheirHeaderRows) {
    TrainingRecord r;
    r.documents = {"plain.TXT", "a, \"quoted\" name.TXT"};
    TestRecord a = test("1998-12-31T23:59", 150, 30, 1, 2);
    a.kind = TestKind::rufz_real;
    a.line = 12;
    // Differs from wrong_to, which is 1, so the row shows which of the two is written.
    a.errors = 3;  // the header's own count
    a.total = 31;
    TestRecord b = test("2026-12-30T10:01", 210, 30, 0, -1, false);
    b.document = 1;
    b.line = 7;
    r.tests = {a, b};
    // A name holding a comma or quotes is quoted with its quotes doubled. The unchecked test
    // leaves errors, total and lag empty instead of writing zeros.
    EXPECT_EQ(tests_csv(r),
              "document,line,date,kind,speed,errors,total,lag,checked,copied_to\r\n"
              "plain.TXT,12,1998-12-31T23:59,rufz-real,150,3,31,2,1,30\r\n"
              "\"a, \"\"quoted\"\" name.TXT\",7,2026-12-30T10:01,letter,210,,,,0,30\r\n");
    r.chars[','] = CharCounts{20, 1, 2};
    r.chars['H'] = CharCounts{10, 0, 0};
    r.confusion[',' * 256 + '.'] = 1;
    // H was sent only 10 times and still gets a row, so the minimum for the printed table does not
    // apply here. Having no confusion, it ends in an empty field.
    EXPECT_EQ(chars_csv(summarise(r, 0.05)),
              "char,sent,wrong,missed,confused_with\r\n"
              "\",\",20,1,2,.\r\n"
              "H,10,0,0,\r\n");
}

TEST(Calendar, WeeksYearsAndDateArguments) {
    int32_t key = 0;
    // A week belongs to the year of its Thursday, here 31 December 2026.
    EXPECT_EQ(week_label(at("2027-01-01"), key), "2026-W53");  // a Friday
    EXPECT_EQ(week_label(at("2027-01-04"), key), "2027-W01");
    // A Monday whose Thursday is 2 January 2025, so the week counts for the next year.
    EXPECT_EQ(week_label(at("2024-12-30"), key), "2025-W01");
    EXPECT_EQ(week_label(at("1999-01-01"), key), "1998-W53");
    // Two-digit years turn over at 80: 80 to 99 are 19xx, 0 to 79 are 20xx.
    EXPECT_EQ(full_year(80), 1980);
    EXPECT_EQ(full_year(99), 1999);
    EXPECT_EQ(full_year(0), 2000);
    EXPECT_EQ(full_year(79), 2079);
    int32_t m = 0;
    // With true, a date without a time means its last minute; a time that is given, as below, is
    // kept.
    ASSERT_TRUE(parse_date_argument("2026-12-25", true, m));
    EXPECT_EQ(iso_minute(m), "2026-12-25T23:59");
    ASSERT_TRUE(parse_date_argument("2024-02-29T07:05", true, m));
    EXPECT_EQ(iso_minute(m), "2024-02-29T07:05");
    for (const char* bad : {"", "2026", "2026-12", "2026-13-01", "2025-02-29", "2026-12-25T24:00", "2026-12-25T10",
                            "2026-12-25X", "26-12-25", "2026-12-25T10:00:00"})
        EXPECT_FALSE(parse_date_argument(bad, false, m)) << bad;
}
