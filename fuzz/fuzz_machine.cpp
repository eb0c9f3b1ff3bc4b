#include "fuzz/fuzz_machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>

#include "pc/pc.h"
#include "src/shared/editor_state.h"
#include "src/morse/morse_table.h"
#include "src/screen/screen.h"
#include "src/shared/line_store.h"
#include "src/shared/line_templates.h"
#include "src/startup/main_screen.h"
#include "src/startup/program_state.h"
#include "src/shared/settings.h"

namespace fuzz {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

pc::TestMachine& machine() {
    // Made once and never destroyed (the program state points into it to the end); its
    // directory goes when the run ends.
    static pc::TestMachine* m = [] {
        auto* made = new pc::TestMachine;
        pc::install(made);
        static std::string dir = made->files_dir();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return made;
    }();
    return *m;
}

namespace {
uint16_t xms_handle() {
    static uint16_t handle = [] {
        uint16_t h = 0;
        check(xms_detect() != 0 && xms_alloc(XMS_EDITOR_KB, h) != 0, "the XMS store is had");
        return h;
    }();
    return handle;
}
}  // namespace

void fresh_start(bool draw_screen) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(machine().files_dir(), ec))
        std::filesystem::remove_all(e.path(), ec);
    fresh_start_keeping_files(draw_screen);
}

void fresh_start_keeping_files(bool draw_screen) {
    machine().data_reset();
    program_state_reset();
    // The driver's entry is found again as at every start; the block stays the one taken.
    check(xms_detect() != 0, "the XMS driver is there");
    line_store.xms_handle = xms_handle();
    line_store.document_lines = XMS_DOCUMENT_LINES;
    // The editor's line buffer comes from DOS memory at a real start; memory taken from DOS is
    // not given back, so the fuzz targets keep it in the data segment.
    editor.line_buffer = pc::far_ptr(pc::data_alloc(100));
    screen_read_geometry();
    build_line_templates();
    morse_table_build();
    std::strcpy(settings.txt_file_name, "DOC.TXT");
    if (!draw_screen) return;
    setup_windows();
    draw_main_screen();
}

std::vector<std::string> directory_names() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(machine().files_dir(), ec))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace fuzz
