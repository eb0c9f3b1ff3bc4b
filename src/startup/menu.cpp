/*
 * Runs the main menu as a modal loop: it polls for a key, lets the key move the bar, change a
 * setting or start an item, and repaints the values when a handler asks for it. Handlers speak to
 * the loop through menu_state: redraw asks for a repaint, close ends the loop, and result is
 * handed back to the caller. Settings are changed in place as the keys come, so leaving with Esc
 * does not undo them. A test series or a Text Out is not run here; the menu closes with a code
 * that names it.
 */
#include "src/startup/menu.h"

#include <cstdio>
#include <cstring>

#include "pc/pc.h"
#include "src/editor/autospace_columns.h"
#include "src/editor/document_files.h"
#include "src/editor/editor_view.h"
#include "src/editor/entry_field.h"
#include "src/editor/file_picker.h"
#include "src/editor/printing.h"
#include "src/morse/morse_sender.h"
#include "src/morse/tone.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/main_screen_state.h"
#include "src/shared/result_codes.h"
#include "src/shared/settings.h"
#include "src/shared/status_line.h"
#include "src/shared/tick_clock.h"
#include "src/sound/sound_keys.h"
#include "src/training/high_speed_morse.h"

MenuState menu_state;

namespace {

// Indexed by settings.test_mode. The labels are all ten characters wide, so a new one covers the
// old one and show_menu_values can pass no blanks for them.
const char* const TEST_KIND_LABELS[5] = {"Letter    ", "Number    ", "Mix       ", "Rufz      ", "Rufz(Real)"};
const char* const MASK_LABELS[5] = {"Full      ", "Indicative", "Partial   ", "None      ", "One Shot  "};
const char* const DURATION_LABELS[3] = {"1 min ", "3 mins", "5 mins"};
const char* const ORDER_LABELS[3] = {"Normal  ", "Random  ", "Scranble"};
constexpr uint32_t IDLE_POLL_NS = 1000000;
// Padded with blanks so that it wipes out the longer questions that quit_dialogue writes over the
// same row.
const char* const QUIT_LABEL = " Quit                      ";

int16_t win() { return main_screen.menu_window; }

// The blanks go first because window_put_text covers just the length of its text: 95 written
// straight over 100 would read 950. Labels of fixed width pass an empty string for them.
void put_value(int16_t row, int16_t col, const char* blanks, const char* text) {
    window_put_text(win(), row, col, blanks, ATTR_NORMAL);
    window_put_text(win(), row, col, text, ATTR_NORMAL);
}

void put_number(int16_t row, const char* blanks, int16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", value);
    put_value(row, 17, blanks, text);
}

// Works on the row that is selected at the moment of the call, so a move has to clear the old row
// before it changes menu_state.selected.
void highlight(uint8_t attr) { window_set_row_attr(win(), menu_state.selected, attr); }

// The sum arrives as 32 bits and is narrowed after the limits are applied, so a step past the end
// of the range cannot wrap around.
int16_t clamp(int32_t v, int16_t lo, int16_t hi) { return int16_t(v < lo ? lo : v > hi ? hi : v); }

// The leading decimal digits of the scratch text; none gives 0.
int32_t scratch_number() {
    // Reading stops at the first character that is not a digit: 12A gives 12. The number fields
    // are at most four characters wide, so the sum stays far from overflow.
    int32_t v = 0;
    for (const char* p = menu_state.scratch; *p >= '0' && *p <= '9'; ++p) v = v * 10 + (*p - '0');
    return v;
}

// Opens the item's field until a value in range is typed.
int16_t typed_value(int16_t row, int16_t width, int16_t lo, int16_t hi) {
    // There is no way to cancel: the field opens again until the value fits. An empty field reads
    // as 0 and is refused wherever lo is above 0.
    for (;;) {
        entry_field_alnum(win(), row, 17, width, ATTR_NORMAL, menu_state.scratch);
        int32_t v = scratch_number();
        if (v >= lo && v <= hi) return int16_t(v);
    }
}

// Word and character spacing stay ordered: the value just changed pulls the other along.
void word_space_changed() {
    // With char_space at 10, a word_space of 7 brings char_space down to 7. The lower limit of
    // word_space, 7, lies above that of char_space, 3, so the pulled value stays in its own range.
    if (settings.word_space < settings.char_space) settings.char_space = settings.word_space;
}
// The opposite direction: with word_space at 7, a char_space of 12 lifts word_space to 12. Both
// share the upper limit 999.
void char_space_changed() {
    if (settings.char_space > settings.word_space) settings.word_space = settings.char_space;
}

// The kind that needs the callsign bank is the last one, so without the bank the range simply ends
// one earlier.
int16_t test_kind_count() { return settings.callsign_bank_ready ? 5 : 4; }

void step_test_kind(int16_t step) {
    int16_t n = test_kind_count();
    // The step wraps at both ends. With four kinds, 3 + 1 becomes 0 and 0 - 1 becomes 3.
    int16_t k = int16_t(settings.test_mode + step);
    if (k >= n) k = 0;
    if (k < 0) k = int16_t(n - 1);
    settings.test_mode = k;
}

void step_mask(int16_t step) {
    int16_t m = int16_t(settings.mask_mode + step);
    if (m > 4) m = 0;
    if (m < 0) m = 4;
    settings.mask_mode = m;
}

// Order and duration turn like two wheels of a counter: order runs 0 to 2, and passing either end
// moves duration, which runs 1 to 3. From duration 1, order 2, a step right gives duration 2,
// order 0; from duration 1, order 0, a step left gives duration 3, order 2.
void step_text_out(int16_t step) {
    int16_t order = int16_t(settings.text_out_order + step);
    if (order > 2) {
        order = 0;
        if (++settings.text_out_duration > 3) settings.text_out_duration = 1;
    } else if (order < 0) {
        order = 2;
        if (--settings.text_out_duration < 1) settings.text_out_duration = 3;
    }
    settings.text_out_order = order;
}

// The editor's cursor position counts differently in the two variants: six columns per group
// in the plain one, five characters per group with AutoSpace.
void cursor_col_to_auto_space() { editor.cursor_col = plain_to_autospace(editor.cursor_col); }
void cursor_col_to_plain() { editor.cursor_col = autospace_to_plain(editor.cursor_col); }

// The flag and the cursor column have to change together, since the column is counted by the rules
// of the current variant. It sets redraw itself because enter_item does not do so for this item.
void toggle_auto_space() {
    settings.auto_space = settings.auto_space == 0 ? 1 : 0;
    if (settings.auto_space) cursor_col_to_auto_space();
    else cursor_col_to_plain();
    write_settings_file();
    menu_state.redraw = -1;
}

// This just leaves a note for run_menu, whose loop ends after the current key is finished,
// including a repaint if one was asked for.
void close_menu(int16_t result) {
    menu_state.close = -1;
    menu_state.result = result;
}

// Checked before a test or a Text Out starts; when it holds, those items do nothing and the menu
// stays open.
bool document_full() { return editor.last_line >= line_store.document_lines; }

// A blocking console read without echo, until one of Y, y, N, n; true for yes. The second
// byte of an extended key is read with it and ignored.
bool read_yes_no(bool drain_first) {
    for (;;) {
        // Draining before each read keeps keys typed ahead from answering the question. save_as
        // passes false, so there a waiting key does count as the answer.
        if (drain_first) drain_keys();
        int c = pc::con_getch();
        // A first byte of 0 or 0xE0 announces an extended key. If the second byte were left in the
        // queue, the next read could take it for a letter.
        if (c == 0 || c == 0xE0) {
            pc::con_getch();
            continue;
        }
        if (c == 'Y' || c == 'y') return true;
        if (c == 'N' || c == 'n') return false;
    }
}

// show_menu_values writes with the normal attribute and so breaks the bar on the selected row; the
// bar is put back before the refresh makes the result visible.
void show_name_taken() {
    show_document_name();
    show_menu_values();
    highlight(ATTR_REVERSE);
    window_refresh(win());
}

// A name whose overwrite is declined is not kept: the document's name goes back to what it was
// before Save As, so that an empty field then keeps that name.
void save_as() {
    char name_before[sizeof settings.txt_file_name];
    std::memcpy(name_before, settings.txt_file_name, sizeof name_before);
    for (;;) {
        entry_field_alnum(win(), 3, 17, 8, ATTR_NORMAL, menu_state.scratch);
        // An empty field keeps the present name, which then goes through the same check for an
        // existing file.
        if (menu_state.scratch[0] != 0) {
            // The field takes eight characters, so with the extension the name has at most twelve:
            // ABCDEFGH becomes ABCDEFGH.TXT.
            std::snprintf(settings.txt_file_name, sizeof settings.txt_file_name, "%s.TXT", menu_state.scratch);
            show_name_taken();
        }
        // A search for normal files: a directory of that name does not count.
        pc::FindData fd{};
        bool exists = pc::find_first(settings.txt_file_name, fd) == 0 && !(fd.attrib & 0x10);
        pc::find_close(fd);
        // A free name needs no question and goes straight to the save.
        if (!exists) break;
        int16_t ow = main_screen.overwrite_window;
        // Twelve blanks, the longest possible name, clear what an earlier question left in this
        // window.
        window_put_text(ow, 1, 1, "            ", ATTR_REVERSE);
        window_put_text(ow, 1, 1, settings.txt_file_name, ATTR_REVERSE);
        window_show(ow, 10, 10);
        bool yes = read_yes_no(false);
        window_hide(ow);
        if (yes) break;
        // When the field was left empty the name never changed, and there is nothing to put back
        // or repaint.
        if (std::strcmp(settings.txt_file_name, name_before) != 0) {
            std::memcpy(settings.txt_file_name, name_before, sizeof name_before);
            show_name_taken();
        }
    }
    document_save();
    close_menu(MENU_NONE);
}

// Written in reverse because row 4 is the selected row here, and refreshed at once so that the
// question is visible before the blocking read begins.
void put_quit_row(const char* text) {
    window_put_text(win(), 4, 1, text, ATTR_REVERSE);
    window_refresh(win());
}

// A save that fails does not quit: the label comes back and the menu stays open, so that the
// document can still be saved under another name.
void quit_dialogue() {
    // Yes to the first question saves and quits. No leads to the second question, where yes quits
    // without saving and no closes the menu and returns to the editor.
    put_quit_row(" Quit: Save file? (Y/N)    ");
    if (read_yes_no(true)) {
        if (document_save() != 0) {
            put_quit_row(QUIT_LABEL);
            return;
        }
        close_menu(MENU_QUIT);
        return;
    }
    put_quit_row(" Quit From Editor? (Y/N)   ");
    if (read_yes_no(true)) {
        close_menu(MENU_QUIT);
        return;
    }
    // The window keeps its text while hidden, so the label must be back before the menu is opened
    // again.
    put_quit_row(QUIT_LABEL);
    close_menu(MENU_NONE);
}

void set_key_alias() {
    entry_field_text(win(), 11, 21, 6, ATTR_NORMAL, menu_state.scratch);
    size_t n = std::strlen(menu_state.scratch);  // the alias buffer holds six characters
    // The length is capped before the copy, so the terminator lands at index 6 at the latest. An
    // empty entry gives an empty alias.
    if (n > 6) n = 6;
    std::memcpy(settings.key_alias, menu_state.scratch, n);
    settings.key_alias[n] = 0;
    write_settings_file();
    apply_key_alias();
    menu_state.redraw = -1;
}

void start_test_series() {
    if (document_full()) return;
    if (settings.test_mode == TEST_MODE_RUFZ_REAL) settings.auto_space = 0;
    menu_state.redraw = -1;
    close_menu(MENU_TEST);
}

void start_text_out() {
    if (document_full()) return;
    // The picker runs before any setting is touched, so a cancelled choice, reported as 0, leaves
    // everything as it was and the menu open.
    if (file_picker_run(settings.text_out_file, "*.*") == 0) return;
    // Text Out runs with AutoSpace off. The column is converted along with the flag, or the cursor
    // would point at a different character.
    if (settings.auto_space) {
        settings.auto_space = 0;
        cursor_col_to_plain();
    }
    settings.text_out_active = -1;
    menu_state.redraw = -1;
    close_menu(MENU_TEXT_OUT);
}

// Handles Enter for the selected row; the case numbers are the row numbers of the menu window.
// Numeric items open a field, while choices such as the test kind advance by one as with the right
// arrow.
void enter_item() {
    MenuState& m = menu_state;
    switch (m.selected) {
    case 1: start_test_series(); break;
    case 2:
        document_save();
        close_menu(MENU_NONE);
        break;
    case 3: save_as(); break;
    case 4: quit_dialogue(); break;
    case 5: step_test_kind(1); m.redraw = -1; break;
    case 6: settings.speed = typed_value(6, 4, SPEED_MIN, SPEED_MAX); m.redraw = -1; break;
    case 7: step_mask(1); m.redraw = -1; break;
    case 8:
        settings.tone_hz = typed_value(8, 4, 1, 9999);
        // The generator does not look at settings, so a new tone has to be handed to it here as
        // well as in step_item.
        tone_set_frequency(settings.tone_hz);
        m.redraw = -1;
        break;
    case 9:
        settings.word_space = typed_value(9, 3, 7, 999);
        word_space_changed();
        m.redraw = -1;
        break;
    case 10:
        settings.char_space = typed_value(10, 3, 3, 999);
        char_space_changed();
        m.redraw = -1;
        break;
    case 11: set_key_alias(); break;
    case 12: print_all(); break;
    case 13: print_selected_area(); break;
    case 14: run_high_speed_morse(); break;
    case 15: settings.mask_length = typed_value(15, 2, 1, 99); m.redraw = -1; break;
    case 16: toggle_auto_space(); break;
    case 17: start_text_out(); break;
    default: break;
    }
}

// Handles the left and right arrows, with step -1 or 1. The default case returns before the redraw
// request, so arrows on an item without a value have no effect.
void step_item(int16_t step) {
    MenuState& m = menu_state;
    switch (m.selected) {
    case 5: step_test_kind(step); break;
    case 6: settings.speed = clamp(settings.speed + step * SPEED_STEP, SPEED_MIN, SPEED_MAX); break;
    case 7: step_mask(step); break;
    case 8:
        // Stepping goes by 10 and stays within 10 to 9999, while typing allows values from 1. A
        // typed 5 therefore becomes 10 on a step left.
        settings.tone_hz = clamp(settings.tone_hz + step * 10, 10, 9999);
        tone_set_frequency(settings.tone_hz);
        break;
    case 9:
        settings.word_space = clamp(settings.word_space + step, 7, 999);
        word_space_changed();
        break;
    case 10:
        settings.char_space = clamp(settings.char_space + step, 3, 999);
        char_space_changed();
        break;
    case 15: settings.mask_length = clamp(settings.mask_length + step, 1, 99); break;
    case 16:
        // With two states the direction does not matter. Draining the keys afterwards keeps queued
        // repeats of a held arrow from flipping the value, and writing the file, again and again.
        toggle_auto_space();
        drain_keys();
        break;
    case 17: step_text_out(step); break;
    default: return;
    }
    m.redraw = -1;
}

void move_selection(int16_t step) {
    MenuState& m = menu_state;
    highlight(ATTR_NORMAL);
    m.selected = int16_t(m.selected + step);
    // Up from row 1 gives 0 and wraps to 17; down from row 17 gives 18 and wraps to 1.
    if (m.selected < 1) m.selected = MENU_ITEMS;
    if (m.selected > MENU_ITEMS) m.selected = 1;
    highlight(ATTR_REVERSE);
    window_refresh(win());
}

// Accepts capitals, digits and six signs; the code of a small letter does not pass.
bool echo_character(uint16_t k) {
    if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return true;
    return k == '?' || k == '/' || k == '.' || k == ',' || k == '=' || k == '+';
}

// The character is sent once, closed by a character gap, so that speed and tone can be heard.
void morse_echo(uint16_t k) {
    menu_state.echo_text[0] = char(k);
    menu_state.echo_text[1] = 0;
    // Speed and tone are set afresh because the high speed practice, started from this same menu,
    // leaves its own values in the clock and the generator.
    tone_set_frequency(settings.tone_hz);
    tick_set_speed(settings.speed);
    int16_t done;
    // The sender advances one step per tick and reports -1 at the end. Keys are not polled
    // meanwhile, so the menu waits until the character is out.
    do {
        tick_start();
        done = send_step(menu_state.echo_text, 0, -1);
        tick_wait();
    } while (done != -1);
}

void act_on_key(uint16_t k) {
    switch (k) {
    case KEY_NONE: return;
    case KEY_UP: move_selection(-1); return;
    case KEY_DOWN: move_selection(1); return;
    case KEY_ENTER: enter_item(); return;
    case KEY_LEFT: step_item(-1); return;
    case KEY_RIGHT: step_item(1); return;
    case KEY_ESC:
    case KEY_F1:
    case KEY_ALT_F1: close_menu(MENU_NONE); return;
    case KEY_F10:
        // Closes with the quit code at once, without the questions that the Quit item asks. With
        // alt_function_keys set, the key does nothing here.
        if (!settings.alt_function_keys) close_menu(MENU_QUIT);
        return;
    case KEY_ALT_F9:
        settings.speed = clamp(settings.speed - SPEED_STEP, SPEED_MIN, SPEED_MAX);
        menu_state.redraw = -1;
        return;
    case KEY_ALT_F10:
        settings.speed = clamp(settings.speed + SPEED_STEP, SPEED_MIN, SPEED_MAX);
        menu_state.redraw = -1;
        return;
    default: break;
    }
    // The sound keys come first: a key that sound_key takes is not echoed as well.
    if (!sound_key(k) && echo_character(k)) morse_echo(k);
}

}  // namespace

void show_menu_values() {
    char name[16];
    std::snprintf(name, sizeof name, "%s", settings.txt_file_name);
    // Works on a copy, so cutting at the dot leaves the real file name whole: ABC.TXT is shown as
    // ABC.
    if (char* dot = std::strchr(name, '.')) *dot = 0;
    put_value(3, 17, "        ", name);
    put_number(6, "    ", settings.speed);
    put_number(8, "    ", settings.tone_hz);
    put_value(5, 17, "", TEST_KIND_LABELS[settings.test_mode]);
    put_number(9, "   ", settings.word_space);
    put_number(10, "   ", settings.char_space);
    put_number(15, "   ", settings.mask_length);
    put_value(7, 17, "", MASK_LABELS[settings.mask_mode]);
    // The duration counts from 1, the table from 0.
    put_value(17, 17, "", DURATION_LABELS[settings.text_out_duration - 1]);
    put_value(17, 24, "", ORDER_LABELS[settings.text_out_order]);
    put_value(11, 21, "", settings.key_alias);
    put_value(16, 17, "", settings.auto_space ? "On " : "Off");
    show_auto_space();
}

int16_t run_menu() {
    MenuState& m = menu_state;
    // Each opening starts on row 1 with no pending request and MENU_NONE as the result; a close
    // flag left from the last time would end the loop at once.
    m = MenuState{};
    cursor_hide();
    // Values and bar are written before window_show, so the window appears complete.
    show_menu_values();
    highlight(ATTR_REVERSE);
    window_show(win(), 3, 5);
    while (!m.close) {
        uint16_t k = poll_key();
        if (k == KEY_NONE) {
            pc::idle(IDLE_POLL_NS);  // nothing to do until a key comes: let the processor rest
            continue;
        }
        act_on_key(k);
        // The repaint comes before the loop looks at close, so the hidden window also holds the
        // values changed by the key that closed the menu.
        if (m.redraw) {
            m.redraw = 0;
            show_menu_values();
            highlight(ATTR_REVERSE);
            window_refresh(win());
        }
    }
    // The attribute would stay in the hidden window. As the next opening starts on row 1, the old
    // row would then appear marked as well.
    highlight(ATTR_NORMAL);
    window_hide(win());
    editor_show_cursor();
    return m.result;
}
