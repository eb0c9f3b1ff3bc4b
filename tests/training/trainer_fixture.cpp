/*
 * Starts the main screen on a test machine and reads back its characters and attributes for
 * checks.
 */
#include "tests/training/trainer_fixture.h"

#include <cstring>

#include "pc/pc.h"
#include "src/screen/screen.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"
#include "src/startup/main_screen.h"
#include "src/startup/program_state.h"
#include "tests/support/main_screen_setup.h"

namespace trainer_fixture {

void bring_up(pc::TestMachine& m, bool start_editor) { start_main_screen(m, start_editor); }

// Trailing blanks stay in the result; a length of zero or less gives an empty string.
std::string screen_text(int16_t row, int16_t col, int16_t length) {
    std::string s;
    for (int16_t i = 0; i < length; ++i) s += char(screen_get_char(row, int16_t(col + i)));
    return s;
}

uint8_t screen_attr(int16_t row, int16_t col) {
    // The attribute byte follows its character: with 80 columns, row 1, column 4 is at offset 84 *
    // 2 + 1 = 169.
    return *pc::linear_ptr(0xB8000 + uint32_t(row * screen.screen_columns + col) * 2 + 1);
}

}  // namespace trainer_fixture
