/*
 * Converts between civil dates, days since 1970-01-01 and minutes since then, using integer
 * arithmetic with no time zone. civil_days and date_from_days are each other's inverse. The texts
 * and labels go from a minute through floor_div to a day and then a date, and parse_date_argument
 * goes the other way.
 */
#include "tools/progress/calendar.h"

#include <cstdio>
#include <cstring>

namespace progress {

namespace {
constexpr int32_t MINUTES_PER_DAY = 24 * 60;

// Plain division rounds towards zero, which would put minute -1 on day 0. This gives day -1, so
// the minute reads 1969-12-31T23:59.
int32_t floor_div(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// month must be 1 to 12, as it indexes the table; days_from_date tests it before calling.
int days_in_month(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 from a civil date (the proleptic Gregorian calendar).
int32_t civil_days(int y, int m, int d) {
    // Years are counted from March, so that a leap day comes last and shifts no later month.
    y -= m <= 2;
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before it: April gives
    // 155 / 5 = 31.
    int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 era is 4 and doe 135080, which add up to
    // 719468, so the result is 0.
    return era * 146097 + doe - 719468;
}

int two_digits(const char* p) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}
}  // namespace

int full_year(int yy) { return yy >= 80 ? 1900 + yy : 2000 + yy; }

bool days_from_date(int year, int month, int day, int32_t& days) {
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
    days = civil_days(year, month, day);
    return true;
}

void date_from_days(int32_t z, int& year, int& month, int& day) {
    z += 719468;
    int era = (z >= 0 ? z : z - 146096) / 146097;
    int doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term keeps the final day of an era,
    // doe 146096, in year 399 instead of 400.
    int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2);
}

std::string iso_minute(int32_t minute) {
    int32_t days = floor_div(minute, MINUTES_PER_DAY);
    int32_t rest = minute - days * MINUTES_PER_DAY;
    int y, m, d;
    date_from_days(days, y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", y, m, d, int(rest / 60), int(rest % 60));
    return text;
}

std::string iso_day(int32_t minute) { return iso_minute(minute).substr(0, 10); }

std::string week_label(int32_t minute, int32_t& key) {
    int32_t days = floor_div(minute, MINUTES_PER_DAY);
    int weekday = int(((days % 7) + 7 + 3) % 7);  // Monday 0: 1970-01-01 was a Thursday
    // Friday 2027-01-01 has its Thursday on 2026-12-31, 364 days into 2026, so it is labelled
    // 2026-W53.
    int32_t thursday = days - weekday + 3;      // the ISO week belongs to its Thursday's year
    int y, m, d;
    date_from_days(thursday, y, m, d);
    int week = int((thursday - civil_days(y, 1, 1)) / 7 + 1);
    // The Monday's day number, equal for all minutes of a week and rising across years.
    key = days - weekday;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-W%02d", y, week);
    return text;
}

std::string month_label(int32_t minute, int32_t& key) {
    int y, m, d;
    date_from_days(floor_div(minute, MINUTES_PER_DAY), y, m, d);
    // December 2026 gives 24324 and January 2027 gives 24325, so the keys run on over the new
    // year.
    key = y * 12 + m;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d", y, m);
    return text;
}

bool parse_date_argument(const char* t, bool end_of_day, int32_t& minute) {
    // YYYY-MM-DD, then optionally THH:MM
    size_t length = std::strlen(t);
    // Checked first, so that the fixed positions read below lie inside the text.
    if (length != 10 && length != 16) return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9') return false;
    if (t[4] != '-' || t[7] != '-') return false;
    int year = two_digits(t) * 100 + two_digits(t + 2);
    int32_t days;
    if (!days_from_date(year, two_digits(t + 5), two_digits(t + 8), days)) return false;
    int hour = end_of_day ? 23 : 0, min = end_of_day ? 59 : 0;
    if (t[10] == 'T' || t[10] == ' ') {
        hour = two_digits(t + 11);
        min = t[13] == ':' ? two_digits(t + 14) : -1;
        if (hour < 0 || hour > 23 || min < 0 || min > 59 || t[16] != '\0') return false;
    } else if (t[10] != '\0') {
        return false;
    }
    minute = days * MINUTES_PER_DAY + hour * 60 + min;
    return true;
}

}  // namespace progress
