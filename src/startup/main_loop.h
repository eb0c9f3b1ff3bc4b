// The main loop: one editor step per tick, the menu on the editor's request, and the series of
// timed tests whose speed follows each test's result.
#pragma once
#include <cstdint>

struct MainLoopState {
    int16_t quit = 0;
};
extern MainLoopState main_loop_state;

// Returns when the user quits.
int16_t main_loop();
// Runs tests until the series rule (series_after_test) ends the series.
void run_test_series(int16_t (*run_test)());
