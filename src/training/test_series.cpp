/*
 * Turns a test's result into the speed of the next one and tells the caller whether another
 * follows.
 */
#include "src/training/test_series.h"

#include "src/shared/result_codes.h"
#include "src/shared/settings.h"

int16_t series_after_test(int16_t result) {
    switch (result) {
    case TEST_FASTER:
        // A speed less than one step below the maximum also ends the series here, already raised
        // to SPEED_MAX.
        if (settings.speed + SPEED_STEP > SPEED_MAX) {
            settings.speed = SPEED_MAX;
            return SERIES_ENDS;
        }
        settings.speed = int16_t(settings.speed + SPEED_STEP);
        return SERIES_GOES_ON;
    case TEST_END:
        if (settings.speed > SPEED_MAX) settings.speed = SPEED_MAX;
        return SERIES_ENDS;
    case TEST_SLOWER:
        settings.speed = int16_t(settings.speed - SPEED_STEP < SPEED_MIN ? SPEED_MIN : settings.speed - SPEED_STEP);
        return SERIES_GOES_ON;
    default:
        return SERIES_GOES_ON;
    }
}
