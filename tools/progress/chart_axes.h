// The charts' axes, set from the data: value axes in round steps around the values, the date
// axis from the first test to the last.
#pragma once
#include <cstdint>
#include <vector>

namespace progress {

struct Axis {
    double lo = 0, hi = 1, step = 1;
};
// The smallest range of whole steps (1, 2 or 5 times a power of ten, no finer than min_step)
// holding lo to hi in at most max_intervals steps. An empty range is first widened by a tenth
// of its value each way (at least 1).
Axis round_axis(double lo, double hi, double min_step = 0, int max_intervals = 5);

struct TimeAxis {
    int64_t lo = 0, hi = 0;      // the range, seconds since 1970, a little wider than the tests
    std::vector<int64_t> tics;   // the first test, three between, the last (one when they are the same)
    bool time_of_day = false;    // tics less than a day apart: the label has the time too
};
TimeAxis time_axis(int32_t first_minute, int32_t last_minute);

}  // namespace progress
