/*
 * Builds the program's windows and paints the main screen. setup_windows reads the screen
 * geometry, prepares the Morse and line tables, then creates each window once and keeps its handle
 * in main_screen. draw_main_screen paints straight to the screen and uses the row count, so it
 * must come after setup_windows.
 */
#include "src/startup/main_screen.h"

#include <cstdio>
#include <cstring>

#include "src/editor/file_picker.h"
#include "src/morse/morse_sender.h"
#include "src/morse/morse_table.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_templates.h"
#include "src/shared/main_screen_state.h"
#include "src/shared/settings.h"
#include "src/shared/status_line.h"

// The order fixes the rows: label i goes to row i + 1 of the menu window. A new entry therefore
// needs a larger array, a higher loop limit in setup_windows and a taller window, whose 19 rows
// are these 17 plus two of frame.
const char* const MENU_LABELS[17] = {
    " MOR trainer               ",
    " Save                      ",
    " Save As                .TXT",
    " Quit                      ",
    " Telegram                  ",
    " Speed                paris",
    " Mask                      ",
    " Tone                 Hz   ",
    " Word Space                ",
    " Char Space                ",
    " Key Alias(?/,.=*):(      )",
    " Print All                 ",
    " Print Selected Area       ",
    " High Speed Morse          ",
    " Mask Length               ",
    " AutoSpace                 ",
    " Text Out                  ",
};

namespace {

// A window of the given size, cleared to attr and, when framed, boxed all round.
int16_t make_window(int16_t width, int16_t height, uint8_t attr, bool framed) {
    int16_t win = window_create(width, height);
    window_clear(win, attr);
    // Corners are inclusive and count from 0, so a window 33 wide and 19 high is framed from 0, 0
    // to row 18, column 32. The frame follows the clearing, which would otherwise wipe it.
    if (framed) window_draw_frame(win, 0, 0, int16_t(height - 1), int16_t(width - 1), attr);
    return win;
}

// Writes 41 entries: 26 letters, 10 digits and 5 punctuation marks. The pool must hold at least
// that many, as nothing here checks its size.
void fill_test_characters() {
    int16_t* pool = main_screen.test_characters;
    int n = 0;
    for (char c = 'A'; c <= 'Z'; ++c) pool[n++] = c;
    for (char c = '0'; c <= '9'; ++c) pool[n++] = c;
    for (const char* p = "/?,.="; *p; ++p) pool[n++] = *p;
}

void write_help_texts() {
    // These are arrays rather than pointers to literals because the arrows are patched in below.
    // Index 10 and index 20 each fall one blank after a colon.
    char speed_row[] = "Speed Up:     Down:     ";
    char tone_row[] = "Tone  Up:     Down:     ";
    // Codes 24 to 27 are the up, down, right and left arrows of the PC character set.
    speed_row[10] = char(24);
    speed_row[20] = char(25);
    tone_row[10] = char(26);
    tone_row[20] = char(27);
    int16_t win = main_screen.hsm_help_window;
    window_put_text(win, 1, 1, speed_row, ATTR_REVERSE);
    window_put_text(win, 2, 1, tone_row, ATTR_REVERSE);
    window_put_text(win, 3, 1, "Chars Up:PgUp Down:PgDn ", ATTR_REVERSE);
    window_put_text(win, 4, 1, "Alt-QAZ:Auto(Fixed len) ", ATTR_REVERSE);
    window_put_text(win, 5, 1, "Alt-RFV:Auto(Random len)", ATTR_REVERSE);
}

}  // namespace

void setup_windows() {
    screen_read_geometry();
    morse_table_build();
    morse_sender = MorseSender{};  // the sender idle before any Morse is sent
    build_line_templates();
    fill_test_characters();

    MainScreen& s = main_screen;
    s.menu_window = make_window(33, 19, ATTR_NORMAL, true);
    // Goes on row 0 after make_window has drawn the frame, so the title replaces part of the top
    // border.
    window_put_text(s.menu_window, 0, 1, "MORZ Ver 1.21", ATTR_NORMAL);
    for (int16_t i = 0; i < 17; ++i) window_put_text(s.menu_window, int16_t(i + 1), 1, MENU_LABELS[i], ATTR_NORMAL);

    // A single row leaves no room for a frame, so the 21-character text fills the window from
    // column 0.
    s.test_status_window = make_window(21, 1, ATTR_REVERSE, false);
    window_put_text(s.test_status_window, 0, 0, "Tab:Cont Esc:Pause   ", ATTR_REVERSE);

    s.trainer_status_window = make_window(21, 1, ATTR_REVERSE, false);
    window_put_text(s.trainer_status_window, 0, 0, "Esc: Abort Trainer   ", ATTR_REVERSE);

    s.print_window = make_window(19, 4, ATTR_REVERSE, true);

    s.overwrite_window = make_window(22, 4, ATTR_REVERSE, true);
    window_put_text(s.overwrite_window, 1, 1, "             exists.", ATTR_REVERSE);
    window_put_text(s.overwrite_window, 2, 1, "Over Write(Y/N)?    ", ATTR_REVERSE);

    s.hsm_info_window = make_window(26, 7, ATTR_REVERSE, true);
    window_put_text(s.hsm_info_window, 1, 1, "Speed              paris", ATTR_REVERSE);
    window_put_text(s.hsm_info_window, 2, 1, "Tone               Hz   ", ATTR_REVERSE);
    window_put_text(s.hsm_info_window, 3, 1, "chars/word              ", ATTR_REVERSE);
    // The normal attribute sets this row off as a separate strip in the reverse window.
    window_put_text(s.hsm_info_window, 5, 1, "                        ", ATTR_NORMAL);

    s.hsm_help_window = make_window(26, 7, ATTR_REVERSE, true);

    file_picker_create();

    s.bad_text_window = make_window(16, 7, ATTR_NORMAL, true);
    window_put_text(s.bad_text_window, 2, 2, "Bad Text File", ATTR_NORMAL);
    window_put_text(s.bad_text_window, 4, 2, "Hit any key!", ATTR_NORMAL);

    // Has to follow the creation of hsm_help_window, whose handle it takes from main_screen.
    write_help_texts();
}

void draw_main_screen() {
    screen_clear(ATTR_NORMAL);
    // One full row of 80 columns plus the terminating zero.
    char blanks[81];
    std::memset(blanks, ' ', 80);
    blanks[80] = 0;
    screen_put_text(0, 0, blanks, ATTR_REVERSE);
    show_document_name();
    // Rows count from 0: on a 25-row screen this is row 24, and the vertical bar drawn below
    // covers rows 1 to 23.
    int16_t row = int16_t(screen.screen_rows - 1);
    if (settings.alt_function_keys) screen_put_text(row, 0, "Alt+", ATTR_NORMAL);
    show_menu_key(ATTR_REVERSE);
    // The columns on this row are fixed by hand with one blank between labels: F2 fills 12 to 18,
    // so F3 starts at 20. A longer label means moving those after it.
    screen_put_text(row, 12, "F2:Sprt", ATTR_REVERSE);
    screen_put_text(row, 20, "F3:Save", ATTR_REVERSE);
    screen_put_text(row, 28, "F4:Sprt/Save", ATTR_REVERSE);
    screen_put_text(row, 41, "F5:Err", ATTR_REVERSE);
    // Shown under the same condition that lets the volume keys work, so sound_board_present must
    // be settled before the screen is drawn.
    if (settings.sound_board_present) screen_put_text(row, 48, "F7,F8:Vol", ATTR_REVERSE);
    for (int16_t r = 1; r <= screen.screen_rows - 2; ++r) screen_put_char(r, BAR_COLUMN, GLYPH_VERTICAL, ATTR_NORMAL);
    read_settings_file();
    apply_key_alias();
    show_auto_space();
}
