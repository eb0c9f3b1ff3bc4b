// Dates of the training record: the header's two-digit years, minutes since 1970 in local
// time as written, ISO weeks and months for the summary.
#pragma once
#include <cstdint>
#include <string>

namespace progress {

// YY 80 to 99 are 1980 to 1999, 00 to 79 are 2000 to 2079.
int full_year(int two_digit_year);
// Days since 1970-01-01 of a date; false when there is no such date.
bool days_from_date(int year, int month, int day, int32_t& days);
void date_from_days(int32_t days, int& year, int& month, int& day);
// "YYYY-MM-DDTHH:MM" and "YYYY-MM-DD" of a minute.
std::string iso_minute(int32_t minute);
std::string iso_day(int32_t minute);
// The ISO week ("2026-W52") or the month ("2026-12") a minute falls in, and a number that
// orders them.
std::string week_label(int32_t minute, int32_t& key);
std::string month_label(int32_t minute, int32_t& key);
// A date given on the command line, "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM": its first minute, or
// with end_of_day its last minute when no time is given.
bool parse_date_argument(const char* text, bool end_of_day, int32_t& minute);

}  // namespace progress
