#include "src/training/timed_test.h"

#include <cstdio>
#include <cstring>

#include "src/editor/editor_step.h"
#include "src/morse/morse_sender.h"
#include "src/morse/tone.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/editor_state.h"
#include "src/shared/main_screen_state.h"
#include "src/shared/result_codes.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/shared/status_line.h"
#include "src/shared/tick_clock.h"
#include "src/training/finishing_minute.h"
#include "src/training/place_sent_text.h"
#include "src/training/test_text.h"
#include "src/training/timed_test_state.h"

namespace {

const char* preamble_string() {
    if (settings.text_out_active) return "HRHRHR";
    switch (settings.test_mode) {
    case TEST_MODE_LETTER: return "OOOOO";
    case TEST_MODE_NUMBER: return "00000";
    case TEST_MODE_MIX: return "MMMMM";
    default: return "RRRRR";
    }
}

// One text, tick by tick, the editor taking the user's keys meanwhile; Esc is not looked at.
void send_whole(const char* text, int16_t word_gap_at_end) {
    for (;;) {
        tick_start();
        int16_t done = send_step(text, word_gap_at_end, -1);
        editor_step(0);
        tick_wait();
        if (done) return;
    }
}

// One text of the test itself, shown as the mask mode says; false when Esc ended the sending.
bool send_test_part(const char* text) {
    for (;;) {
        tick_start();
        int16_t done = send_step(text, 1, settings.mask_mode);
        int16_t key = editor_step(0);
        tick_wait();
        // Esc counts even in the tick that finished the text: the next group is not sent.
        if (key == EDITOR_ESC) {
            send_abandon();
            sent_text.send_position = 0;
            return false;
        }
        if (done) return true;
    }
}

void send_test_text() {
    if (text_layout()) {
        send_test_part(sent_text.text);
        return;
    }
    for (;;) {
        int16_t last = next_group(timed_test.preamble);
        if (!send_test_part(timed_test.preamble) || last) return;
    }
}

}  // namespace

int16_t run_timed_test() {
    generate_test_text();
    tone_set_frequency(settings.tone_hz);
    tick_set_speed(settings.speed);
    show_speed();
    sent_text.send_position = 0;
    place_sent_text(0);
    sent_text.send_position = 0;

    // With the document full there is nowhere to copy: nothing is sent, and the finishing
    // minute ends the series at once.
    if (timed_test.block_open) {
        window_show(main_screen.trainer_status_window, int16_t(screen.screen_rows - 1), 58);
        drain_keys();
        std::strcpy(timed_test.preamble, preamble_string());
        editor.lag_tracking = -1;
        char speed_digits[8];
        std::snprintf(speed_digits, sizeof speed_digits, "%d", settings.speed);
        send_whole(timed_test.preamble, 1);
        send_whole(speed_digits, 1);
        send_whole("VVV", 1);
        send_whole("=", 1);
        morse_sender.sent_count = 0;
        drain_keys();
        send_test_text();
        send_whole("+", 0);
        editor.lag_tracking = 0;
        window_hide(main_screen.trainer_status_window);
    }
    int16_t result = run_finishing_minute();
    drain_keys();
    return result;
}
