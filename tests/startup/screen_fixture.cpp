/*
 * Puts the trainer's main screen on a test machine, schedules keys for it and reads back what was
 * drawn. The typing functions take their moments from the shared last_key_ns, so the order of
 * calls is the order of typing. The readers take character and attribute bytes straight from text
 * memory or from a window's own cells.
 */
#include "tests/startup/screen_fixture.h"

#include <algorithm>
#include <cstring>

#include "pc/pc.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"
#include "src/startup/main_screen.h"
#include "src/startup/program_state.h"
#include "tests/support/main_screen_setup.h"

namespace screen_fixture {

namespace {
uint64_t last_key_ns = 0;  // when the last scripted key is typed, on this machine:
const pc::TestMachine* keys_machine = nullptr;

uint64_t next_key_time(pc::TestMachine& m, uint64_t gap_ns) {
    if (keys_machine != &m) {
        keys_machine = &m;
        keys_machine = nullptr;
    }
    // Counts from the later of the last key and the machine's present time: last key at 5 ms, now
    // 2 ms and a gap of 1 ms give 6 ms.
    last_key_ns = std::max(last_key_ns, m.now_ns()) + gap_ns;
    return last_key_ns;
}
}  // namespace

void bring_up(pc::TestMachine& m, bool start_editor) {
    keys_machine = nullptr;
    start_main_screen(m, start_editor);
}

void press(pc::TestMachine& m, uint16_t key) {
    m.key_at(next_key_time(m, 1000000), key);
}

void type_from(pc::TestMachine& m, uint64_t t_ns) {
    next_key_time(m, 0);
    // The next press adds its own gap, so with t_ns at 3 s it comes at 3.001 s at the earliest.
    last_key_ns = std::max(last_key_ns, t_ns);
}

void press_together(pc::TestMachine& m, uint16_t key) { m.key_at(last_key_ns, key); }

void type(pc::TestMachine& m, std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) press(m, k);
}

void type_text(pc::TestMachine& m, const std::string& text) {
    // Going through uint8_t keeps a character above 127 from being sign-extended into the scan
    // code byte.
    for (char c : text) press(m, c == '\n' ? ENTER : uint16_t(uint8_t(c)));
}

void type_later(pc::TestMachine& m, const std::string& text) {
    for (char c : text) {
        m.key_at(next_key_time(m, 50000000), c == '\n' ? ENTER : c == '\x1b' ? ESC : uint16_t(uint8_t(c)));
    }
}

namespace {
const uint8_t* cell(int16_t row, int16_t col) {
    // Two bytes a cell, row after row: with 80 columns, row 1, column 2 lies 82 * 2 = 164 bytes
    // in.
    return pc::linear_ptr(0xB8000 + uint32_t(row * screen.screen_columns + col) * 2);
}
const uint8_t* wcell(int16_t win, int16_t row, int16_t col) {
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
    for (int16_t i = 0; i < length; ++i) s += char(wcell(win, row, int16_t(col + i))[0]);
    return s;
}

uint8_t window_attr(int16_t win, int16_t row, int16_t col) { return wcell(win, row, col)[1]; }

}  // namespace screen_fixture
