/*
 * Drives the editor at one step per tick until the menu asks to quit. When a step returns
 * EDITOR_MENU_REQUEST, the menu runs inside that same tick and act_on_menu carries out its choice.
 */
#include "src/startup/main_loop.h"

#include "src/editor/editor_step.h"
#include "src/screen/screen.h"
#include "src/shared/result_codes.h"
#include "src/shared/settings.h"
#include "src/shared/status_line.h"
#include "src/shared/tick_clock.h"
#include "src/startup/main_screen.h"
#include "src/startup/menu.h"
#include "src/training/test_series.h"
#include "src/training/text_out_series.h"
#include "src/training/timed_test.h"

MainLoopState main_loop_state;

void run_test_series(int16_t (*run_test)()) {
    // The test runs inside the condition, so at least one is held before the series rule can stop
    // it.
    while (series_after_test(run_test()) == SERIES_GOES_ON) {
    }
}

namespace {

void act_on_menu(int16_t choice) {
    switch (choice) {
    case MENU_TEST:
        show_menu_key(ATTR_NORMAL);
        run_test_series(run_timed_test);
        show_menu_key(ATTR_REVERSE);
        break;
    // The flag is read at the top of the loop, so the current tick is still waited out.
    case MENU_QUIT: main_loop_state.quit = -1; break;
    case MENU_TEXT_OUT:
        show_menu_key(ATTR_NORMAL);
        run_text_out(settings.text_out_file);
        show_menu_key(ATTR_REVERSE);
        break;
    default: break;
    }
}

}  // namespace

int16_t main_loop() {
    draw_main_screen();
    tick_set_speed(settings.speed);
    show_bank_and_capacity();
    editor_step(1);
    while (!main_loop_state.quit) {
        // The tick is timed from here, so the step's own work counts towards it and tick_wait
        // covers just the rest.
        tick_start();
        if (editor_step(0) == EDITOR_MENU_REQUEST) act_on_menu(run_menu());
        tick_wait();
    }
    return 0;
}
