#include "tools/progress/chart_axes.h"

#include <algorithm>
#include <cmath>

namespace progress {

Axis round_axis(double lo, double hi, double min_step, int max_intervals) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return Axis{};
    if (hi < lo) std::swap(lo, hi);
    if (hi == lo) {
        double widen = std::max(1.0, std::fabs(lo) / 10);
        lo -= widen;
        hi += widen;
    }
    double power = std::pow(10.0, std::floor(std::log10((hi - lo) / max_intervals)) - 1);
    for (;; power *= 10) {
        for (double m : {1.0, 2.0, 5.0}) {
            double step = m * power;
            if (step < min_step) continue;
            // A small allowance, so that a value on a step is not pushed to the next one.
            double a = std::floor(lo / step + 1e-9) * step;
            double b = std::ceil(hi / step - 1e-9) * step;
            if ((b - a) / step <= max_intervals + 1e-9) return Axis{a, b, step};
        }
    }
}

TimeAxis time_axis(int32_t first_minute, int32_t last_minute) {
    TimeAxis axis;
    int64_t first = int64_t(first_minute) * 60, last = int64_t(last_minute) * 60;
    int64_t span = last - first;
    // Room at the ends so that the first and last points are drawn whole.
    int64_t margin = std::max<int64_t>(span / 30, 30 * 60);
    axis.lo = first - margin;
    axis.hi = last + margin;
    if (span == 0) {
        axis.tics = {first};
    } else {
        for (int i = 0; i <= 4; ++i) axis.tics.push_back(first + span * i / 4);
    }
    axis.time_of_day = span < 4 * 24 * 3600;
    return axis;
}

}  // namespace progress
