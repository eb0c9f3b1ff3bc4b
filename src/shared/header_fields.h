// The fields of a test's header line, the separator above its block: what the trainer writes
// there when a test begins and when it is checked, and the training record reads back.
#pragma once
#include <cstdint>

constexpr int16_t HEADER_SPEED_COLUMN = 42;   // "S" and the speed
constexpr int16_t HEADER_LAG_COLUMN = 48;     // "A" and the average typing lag, or "A---"
constexpr int16_t HEADER_LAG_WIDTH = 5;
constexpr int16_t HEADER_RESULT_COLUMN = 54;  // "E" errors "/" total
constexpr int16_t HEADER_RESULT_WIDTH = 10;
constexpr int16_t HEADER_DATE_COLUMN = 66;    // YYMMDD HHMM, local time
constexpr const char* HEADER_DATE_FORMAT = "%y%m%d %H%M";
constexpr int16_t HEADER_DATE_WIDTH = 11;
