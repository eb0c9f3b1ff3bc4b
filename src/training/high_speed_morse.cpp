/*
 * Runs a practice window that sends words in Morse at high speed, apart from the tests. Each pass
 * of the loop is one tick: one key is handled, then either the sender takes a step or the pause
 * between two sendings counts on. In manual mode the same word is repeated until Enter shows it
 * above the typed copy and makes the next one. In the automatic modes after_sending changes the
 * speed or counts repeats after each sending, and moves to a new word at the end of a round. The
 * state lives in high_speed_morse, while speed, tone and word length are kept in settings.
 */
#include "src/training/high_speed_morse.h"

#include <cstdio>
#include <cstring>

#include "src/morse/morse_sender.h"
#include "src/morse/tone.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/main_screen_state.h"
#include "src/shared/settings.h"
#include "src/shared/tick_clock.h"
#include "src/sound/sound_keys.h"
#include "src/training/random.h"
#include "src/training/test_text.h"

HighSpeedMorse high_speed_morse;

namespace {

// A reference, so assigning a fresh value to it resets the shared object itself.
HighSpeedMorse& p = high_speed_morse;

constexpr char BLANKS[] = "                        ";  // HSM_INPUT_WIDTH blanks
constexpr int16_t INFO_ROW = 4, HELP_ROW = 11, WINDOW_COL = 47;
constexpr int16_t THREE_WORDS_LENGTH = 15;  // letters of three groups of five
constexpr int16_t THREE_WORDS_CUT = 17;     // three groups with their two blanks
constexpr int16_t CALLSIGN_MODE = 4;        // Rufz(Real)
// The two speeds are both start and turning point. A round from 240 to 1000 in steps of 20 makes
// 39 sendings.
constexpr int16_t RISE_START = 240, FALL_START = 1000, AUTO_SPEED_STEP = 20, REPEATS = 10;

int16_t info() { return main_screen.hsm_info_window; }
int16_t help() { return main_screen.hsm_help_window; }

int16_t clamp(int v, int lo, int hi) { return int16_t(v < lo ? lo : v > hi ? hi : v); }

// The odd modes 1, 3 and 5 keep the word length; their even partners draw a new length for each
// word.
bool random_length_mode() { return p.auto_mode == 2 || p.auto_mode == 4 || p.auto_mode == 6; }

void clear_input() {
    std::memcpy(p.practice_input, BLANKS, HSM_INPUT_WIDTH);
    p.practice_input[HSM_INPUT_WIDTH] = 0;
}

void write_input_row() { window_put_text(info(), 5, 1, p.practice_input, ATTR_NORMAL); }
void blank_input_row() { window_put_text(info(), 5, 1, BLANKS, ATTR_NORMAL); }

void show_word() {
    window_put_text(info(), 4, 1, BLANKS, ATTR_REVERSE);
    window_put_text(info(), 4, 1, p.practice_word, ATTR_REVERSE);
}

void input_cursor(int16_t position) { window_set_cursor(info(), 5, int16_t(position + 1)); }

// The word that follows the current one; with chars/3words the groups move up by one.
void new_word() {
    // Three groups take precedence over the callsign mode, whatever test kind is set.
    if (p.three_words) make_word(p.practice_word, 1);
    else if (settings.test_mode == CALLSIGN_MODE) make_word(p.practice_word, 3);
    else make_word(p.practice_word, 0);
}

void new_random_length_word() {
    // The drawn length overwrites the setting, so the upper bound comes from saved_length: a saved
    // 8 gives lengths from 1 to 8.
    settings.hsm_word_length = random_in_range(1, p.saved_length);
    cursor_set(0, 0);
    make_word(p.practice_word, 0);
}

void set_three_words(bool on) {
    if (on) {
        // Kept apart from saved_length because an automatic mode can start while three groups are
        // on. That mode then saves 15, and the user's own length survives here.
        p.saved_word_length = settings.hsm_word_length;
        settings.hsm_word_length = THREE_WORDS_LENGTH;
        p.three_words = -1;
        window_put_text(info(), 3, 1, "chars/3words", ATTR_NORMAL);
        make_word(p.practice_word, 2);
    } else {
        settings.hsm_word_length = p.saved_word_length;
        p.three_words = 0;
        window_put_text(info(), 3, 1, "chars/word              ", ATTR_REVERSE);
        make_word(p.practice_word, 0);
    }
    // Letters sit in different columns in the two layouts, so what was typed so far cannot be
    // carried over.
    p.typed_count = 0;
    clear_input();
    window_put_text(info(), 4, 1, BLANKS, ATTR_REVERSE);
    blank_input_row();
    window_refresh(info());
    input_cursor(0);
    show_practice_values();
}

void start_mode(int16_t mode) {
    // Saved for end_mode. Speed changes made with the arrows during an automatic mode are
    // therefore dropped when it ends.
    p.saved_speed = settings.hsm_speed;
    p.saved_length = settings.hsm_word_length;
    // Modes 1 and 2 rise from the low speed, 3 and 4 fall from the high one, and 5 and 6 repeat at
    // the speed already set.
    if (mode <= 2) settings.hsm_speed = RISE_START;
    else if (mode <= 4) settings.hsm_speed = FALL_START;
    else p.repeat_count = 0;
    tick_set_speed(settings.hsm_speed);
    p.auto_mode = mode;
    if (random_length_mode()) {
        settings.hsm_word_length = random_in_range(1, p.saved_length);
        make_word(p.practice_word, 0);
    } else if (p.three_words) {
        make_word(p.practice_word, 2);
    } else {
        new_word();
    }
    window_set_row_attr(help(), random_length_mode() ? 5 : 4, ATTR_NORMAL);
    window_refresh(help());
    show_practice_values();
    show_word();
    blank_input_row();
    window_refresh(info());
}

void end_mode() {
    p.auto_mode = 0;
    settings.hsm_speed = p.saved_speed;
    // The length has to be restored before new_word is called, or the next manual word could be
    // made with a randomly drawn length.
    settings.hsm_word_length = p.saved_length;
    tick_set_speed(settings.hsm_speed);
    p.typed_count = 0;
    input_cursor(0);
    new_word();
    // Both help rows are put back, so it does not matter which of them start_mode had changed.
    window_set_row_attr(help(), 4, ATTR_REVERSE);
    window_set_row_attr(help(), 5, ATTR_REVERSE);
    std::memset(p.practice_input, ' ', size_t(settings.hsm_word_length));
    window_refresh(help());
}

void type_character(uint16_t k) {
    int16_t limit = p.three_words ? THREE_WORDS_LENGTH : settings.hsm_word_length;
    // typed_count counts letters, not columns, so the limit with three groups is 15. Further keys
    // are ignored.
    if (p.typed_count >= limit) return;
    p.practice_input[practice_input_position(p.typed_count)] = char(k);
    ++p.typed_count;
    write_input_row();
    window_refresh(info());
    input_cursor(practice_input_position(p.typed_count));
}

void rub_out() {
    if (p.typed_count <= 0) return;
    --p.typed_count;
    // The position is worked out after the count goes down, so with three groups the cursor jumps
    // back over the blank between them.
    int16_t position = practice_input_position(p.typed_count);
    p.practice_input[position] = ' ';
    write_input_row();
    window_refresh(info());
    input_cursor(position);
}

void enter_copy() {
    // The word just heard must be shown before new_word replaces it at the end.
    show_word();
    blank_input_row();
    // Ends the row after the word's own width, which with three groups is 17 columns because of
    // the two blanks.
    p.practice_input[p.three_words ? THREE_WORDS_CUT : settings.hsm_word_length] = 0;
    write_input_row();
    window_refresh(info());
    p.typed_count = 0;
    input_cursor(0);
    new_word();
}

void after_sending() {
    bool next = false;
    switch (p.auto_mode) {
    case 1:
    case 2:
        settings.hsm_speed = int16_t(settings.hsm_speed + AUTO_SPEED_STEP);
        // The turning speed itself is still sent: after 1000 the sum is 1020, which starts the
        // next round at 240 with a new word.
        if (settings.hsm_speed > FALL_START) {
            settings.hsm_speed = RISE_START;
            next = true;
        }
        break;
    case 3:
    case 4:
        settings.hsm_speed = int16_t(settings.hsm_speed - AUTO_SPEED_STEP);
        // The mirror case: after 240 comes 220, which goes back to 1000 with a new word.
        if (settings.hsm_speed < RISE_START) {
            settings.hsm_speed = FALL_START;
            next = true;
        }
        break;
    case 5:
    case 6:
        // The tenth sending completes the round, and the next word starts counting from 0.
        if (++p.repeat_count >= REPEATS) {
            p.repeat_count = 0;
            next = true;
        }
        break;
    // In manual mode nothing changes, so the same word is sent again.
    default: return;
    }
    if (next) {
        if (random_length_mode()) new_random_length_word();
        else new_word();
        show_word();
    }
    tick_set_speed(settings.hsm_speed);
}

// One key; true when the values of rows 1 to 3 changed.
bool act_on_key(uint16_t k) {
    // Typing, word length and the mode keys work in manual mode alone; speed, tone and Esc work in
    // the automatic modes too.
    bool manual = p.auto_mode == 0;
    switch (k) {
    case KEY_NONE: return false;
    case KEY_UP:
    case KEY_DOWN:
        settings.hsm_speed = clamp(settings.hsm_speed + (k == KEY_UP ? 10 : -10), HSM_MIN_SPEED, HSM_MAX_SPEED);
        tick_set_speed(settings.hsm_speed);
        return true;
    case KEY_RIGHT:
    case KEY_LEFT:
        settings.hsm_tone_hz = clamp(settings.hsm_tone_hz + (k == KEY_RIGHT ? 10 : -10), HSM_MIN_TONE, HSM_MAX_TONE);
        tone_set_frequency(settings.hsm_tone_hz);
        return true;
    case KEY_PGUP:
    case KEY_PGDN:
        if (!manual || p.three_words) return false;
        settings.hsm_word_length = clamp(settings.hsm_word_length + (k == KEY_PGUP ? 1 : -1), 1, HSM_MAX_LENGTH);
        return true;
    case KEY_BACKSPACE:
        if (manual) rub_out();
        return false;
    case KEY_ENTER:
        if (manual) enter_copy();
        return false;
    case KEY_ESC:
        if (!manual) {
            end_mode();
        } else {
            // Turning the groups off first restores the user's word length, so the setting is not
            // left at 15 after the practice.
            if (p.three_words) set_three_words(false);
            p.leaving = -1;
        }
        return false;
    case KEY_ALT_W:
        if (manual) set_three_words(!p.three_words);
        return false;
    case KEY_ALT_Q:
    case KEY_ALT_A:
    case KEY_ALT_Z:
        if (manual) start_mode(k == KEY_ALT_Q ? 1 : k == KEY_ALT_A ? 3 : 5);
        return false;
    case KEY_ALT_R:
    case KEY_ALT_F:
    case KEY_ALT_V:
        // The modes with random length are refused with three groups, whose length is fixed.
        if (manual && !p.three_words) start_mode(k == KEY_ALT_R ? 2 : k == KEY_ALT_F ? 4 : 6);
        return false;
    default: break;
    }
    // A key that sound_key takes is not typed into the copy.
    if (sound_key(k)) return false;
    if (manual && k >= 32 && k <= 126) type_character(k);
    return false;
}

void put_value(int16_t row, const char* blanks, int16_t value) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", value);
    window_put_text(info(), row, 14, blanks, ATTR_REVERSE);
    window_put_text(info(), row, 14, digits, ATTR_REVERSE);
}

}  // namespace

// Turns a letter count into a column of the input row. With three groups each starts six columns
// after the last, five letters and a blank: letter 7 is the third of the second group, 2 + 6 = 8.
int16_t practice_input_position(int16_t c) {
    if (!p.three_words) return c;
    return int16_t(c % 5 + ((c / 5) % 6) * 6);
}

void show_practice_values() {
    put_value(1, "    ", settings.hsm_speed);
    put_value(2, "    ", settings.hsm_tone_hz);
    put_value(3, "  ", settings.hsm_word_length);
}

void run_high_speed_morse() {
    p = HighSpeedMorse{};
    seed_random();
    show_practice_values();
    window_show(info(), INFO_ROW, WINDOW_COL);
    window_show(help(), HELP_ROW, WINDOW_COL);
    // Paired with cursor_restore at the end, so the menu gets its cursor state back.
    cursor_save();
    cursor_show();
    clear_input();
    write_input_row();
    window_refresh(info());
    input_cursor(0);
    // Clock and generator are shared with the rest of the program and are not set back on leaving,
    // so later sending has to set its own values.
    tick_set_speed(settings.hsm_speed);
    tone_set_frequency(settings.hsm_tone_hz);
    if (settings.test_mode == CALLSIGN_MODE) {
        make_word(p.practice_word, 3);
        settings.hsm_word_length = HSM_MAX_LENGTH;
    } else {
        make_word(p.practice_word, 0);
        settings.hsm_word_length = 1;
    }
    // The sender counts every character it sends and stops at the document limit; the
    // practice is no test, so its count starts afresh with each sending.
    morse_sender.sent_count = 0;

    while (!p.leaving) {
        tick_start();
        if (act_on_key(poll_key())) {
            show_practice_values();
            window_refresh(info());
        }
        // Leaves before the sender takes another step.
        if (p.leaving) break;
        if (p.paused) {
            // The count goes up before the comparison, so at speed 240 the pause lasts 241 ticks.
            // Keys are still handled during it.
            if (++p.pause_ticks > settings.hsm_speed) {
                p.pause_ticks = 0;
                p.paused = 0;
            }
        } else if (send_step(p.practice_word, 0, -1) == -1) {
            morse_sender.sent_count = 0;
            after_sending();
            show_practice_values();
            window_refresh(info());
            p.paused = -1;
        }
        tick_wait();
    }

    // Esc can come in the middle of a character, so the tone is silenced and the unfinished
    // sending dropped before the windows go.
    tone_off();
    send_abandon();
    cursor_restore();
    window_hide(help());
    window_hide(info());
}
