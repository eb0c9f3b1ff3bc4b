/*
 * Gives the user a last minute to complete the copy, with the editor running and a countdown in
 * the status window. One pass of the loop is one 5 ms tick: an editor step, the count, then the
 * wait. The first Esc stops the countdown and reveals the sent text, and a second one ends the
 * test; the other test keys, or the minute running out, set the result directly. The wait is
 * skipped when the Text Out file or the document space is used up.
 */
#include "src/training/finishing_minute.h"

#include <cstdio>

#include "src/editor/copy_check.h"
#include "src/editor/editor_step.h"
#include "src/editor/typing_lag.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/main_screen_state.h"
#include "src/shared/result_codes.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/shared/tick_clock.h"
#include "src/training/place_sent_text.h"
#include "src/training/text_out.h"
#include "src/training/timed_test_state.h"

namespace {

constexpr uint8_t ATTR_WINDOW = ATTR_REVERSE;
constexpr int16_t TICKS_PER_SECOND = 200;

// The sent text revealed, the copy checked and the average lag shown; not for a test that
// opened no block (it must not touch the earlier ones).
void reveal_and_check() {
    if (!timed_test.block_open) return;
    place_sent_text(1);
    copy_check_block();
    lag_show_average();
}

}  // namespace

int16_t run_finishing_minute() {
    int16_t win = main_screen.test_status_window;
    window_show(win, int16_t(screen.screen_rows - 1), 58);
    editor.test_finishing = -1;
    tick_set_speed(200);  // 5 ms ticks from here
    sent_text.send_position = 0;
    bool ended = false;
    int16_t ticks = 0;
    int16_t seconds = 0;
    int16_t result = TEST_FASTER;

    // Tested before the full document, so this result wins when both hold.
    if (settings.text_out_active && text_out_at_end()) {
        result = TEST_TEXT_OUT_END;  // the Text Out file is used up
    } else if (editor.last_line >= line_store.document_lines) {
        result = TEST_END;
    } else {
        for (;;) {
            tick_start();
            int16_t k = editor_step(0);
            if (k == EDITOR_ESC) {
                if (ended) {
                    result = TEST_END;
                    break;
                }
                // From here the countdown stands still, and the loop runs until a key gives the
                // result.
                ended = true;
                reveal_and_check();
                window_put_text(win, 0, 13, "End  ", ATTR_WINDOW);
                window_refresh(win);
            } else if (k == EDITOR_TEST_FASTER) {
                result = TEST_FASTER;
                break;
            } else if (k == EDITOR_TEST_SAME) {
                result = TEST_SAME;
                break;
            } else if (k == EDITOR_TEST_SLOWER) {
                result = TEST_SLOWER;
                break;
            }
            if (!ended) {
                ++ticks;
                // Tick 12000 leaves before the display is updated, so the last number shown is 1,
                // written at tick 11800.
                if (ticks >= FINISHING_TICKS) {
                    result = TEST_FASTER;
                    break;
                }
                if (ticks % TICKS_PER_SECOND == 0) {
                    ++seconds;
                    char text[8];
                    std::snprintf(text, sizeof text, "%d", 60 - seconds);
                    // Without the blanks, 9 written over 10 would read 90.
                    window_put_text(win, 0, 19, "  ", ATTR_WINDOW);
                    window_put_text(win, 0, 19, text, ATTR_WINDOW);
                    window_refresh(win);
                }
            }
            tick_wait();
        }
    }

    // After an Esc this is the second call for the same block, so what it calls must bear being
    // repeated.
    reveal_and_check();
    // The hidden window keeps its text. These 21 characters replace both End at column 13 and the
    // countdown at column 19, ready for the next test.
    window_put_text(win, 0, 0, "Tab:Cont Esc:Pause   ", ATTR_WINDOW);
    window_hide(win);
    editor.test_finishing = 0;
    return result;
}
