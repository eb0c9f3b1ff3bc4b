/*
 * Builds the main screen step by step, without the program's own start-up.
 */
#include "tests/support/main_screen_setup.h"

#include <cstring>

#include "src/editor/editor_step.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"
#include "src/shared/status_line.h"
#include "src/startup/main_screen.h"
#include "src/startup/program_state.h"

void start_main_screen(pc::TestMachine& m, bool start_editor) {
    m.time_limit_ns = 3600ull * 1000000000u;
    pc::install(&m);
    // Must come before the settings below, which it would otherwise wipe out.
    program_state_reset();
    uint16_t handle = 0;
    // If XMS is absent or refused, line_store simply keeps its reset values.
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
