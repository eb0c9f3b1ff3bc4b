/*
 * Opens the file, runs timed tests on it until a result stops the series, then closes it and
 * clears the Text Out state.
 */
#include "src/training/text_out_series.h"

#include "src/shared/result_codes.h"
#include "src/shared/settings.h"
#include "src/training/test_series.h"
#include "src/training/text_out.h"
#include "src/training/timed_test.h"

void run_text_out(const char* file_name) {
    text_out.at_end = 0;
    text_out.text_out_stream = pc::file_open(file_name, "r");
    if (!text_out.text_out_stream) {
        settings.text_out_active = 0;
        return;
    }
    bool running = text_is_usable() == 0;
    while (running) {
        int16_t result = run_timed_test();
        // TEST_TEXT_OUT_END short-circuits the series rule, so settings.speed stays as the last
        // test had it.
        running = result != TEST_TEXT_OUT_END && series_after_test(result) == SERIES_GOES_ON;
    }
    pc::file_close(text_out.text_out_stream);
    text_out.text_out_stream = nullptr;
    text_out.at_end = 0;
    settings.text_out_active = 0;
}
