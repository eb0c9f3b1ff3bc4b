/*
 * Puts the trainer on a simulated machine and reads back what it draws. bring_up goes through
 * install first, because the steps after it fill in program state that the reset there would wipe.
 * The readers return characters or attributes from two places, the text screen's memory and a
 * window's own cells; both hold two bytes a cell, character first, then attribute.
 */
#include "tests/support/trainer_fixture.h"

#include <cstring>

#include "pc/pc.h"
#include "src/editor/editor_step.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"
#include "src/shared/status_line.h"
#include "src/startup/main_screen.h"
#include "src/startup/program_state.h"

namespace trainer_fixture {

void install(pc::Machine& m) {
    pc::install(&m);
    program_state_reset();
}

void bring_up(pc::Machine& m, bool start_editor) {
    install(m);
    uint16_t handle = 0;
    // When there is no XMS or the allocation fails, the line store keeps its reset values and the
    // main screen is drawn all the same.
    if (xms_detect() && xms_alloc(XMS_EDITOR_KB, handle)) {
        line_store.xms_handle = handle;
        line_store.document_lines = XMS_DOCUMENT_LINES;
    }
    std::strcpy(settings.txt_file_name, "UNTITLED.TXT");
    setup_windows();
    draw_main_screen();
    show_bank_and_capacity();
    if (start_editor) editor_step(1);
}

namespace {
const uint8_t* cell(int16_t row, int16_t col) {
    // With 80 columns, row 1, column 2 is cell 82, so its character lies 164 bytes after B8000h.
    return pc::linear_ptr(0xB8000 + uint32_t(row * screen.screen_columns + col) * 2);
}
const uint8_t* window_cell(int16_t win, int16_t row, int16_t col) {
    const TextWindow& w = windows.window_table[win];
    return w.cells + (row * w.width + col) * 2;
}
}  // namespace

std::string screen_text(int16_t row, int16_t col, int16_t length) {
    std::string s;
    for (int16_t i = 0; i < length; ++i) s += char(cell(row, int16_t(col + i))[0]);
    return s;
}

uint8_t screen_attr(int16_t row, int16_t col) { return cell(row, col)[1]; }

std::string window_text(int16_t win, int16_t row, int16_t col, int16_t length) {
    std::string s;
    for (int16_t i = 0; i < length; ++i) s += char(window_cell(win, row, int16_t(col + i))[0]);
    return s;
}

uint8_t window_attr(int16_t win, int16_t row, int16_t col) { return window_cell(win, row, col)[1]; }

}  // namespace trainer_fixture
