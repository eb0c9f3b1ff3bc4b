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
// Runs tests until the series ends: result 0 goes on 10 faster (ending after a run at 1000),
// 1 ends, -2 goes on 10 slower (not below 50), anything else goes on at the same speed.
void run_test_series(int16_t (*run_test)());
