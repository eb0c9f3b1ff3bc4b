#include "tests/training/trainer_fixture.h"

#include <cstring>

#include "pc/pc.h"
#include "src/editor/editor.h"
#include "src/screen/screen.h"
#include "src/startup/line_store.h"
#include "src/startup/main_screen.h"
#include "src/startup/program_state.h"
#include "src/startup/settings.h"

namespace trainer_fixture {

void bring_up(pc::TestMachine& m, bool start_editor) {
    m.time_limit_ns = 3600ull * 1000000000u;
    pc::install(&m);
    program_state_reset();
    uint16_t handle = 0;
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

std::string screen_text(int16_t row, int16_t col, int16_t length) {
    std::string s;
    for (int16_t i = 0; i < length; ++i) s += char(screen_get_char(row, int16_t(col + i)));
    return s;
}

uint8_t screen_attr(int16_t row, int16_t col) {
    return *pc::linear_ptr(0xB8000 + uint32_t(row * screen.screen_columns + col) * 2 + 1);
}

}  // namespace trainer_fixture
