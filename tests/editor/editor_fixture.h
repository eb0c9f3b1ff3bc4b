// The copy editor on a test machine: the main screen drawn, the document in an XMS line store,
// keys pressed one at a time through editor_step.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "src/editor/document_files.h"
#include "src/editor/editor_step.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/line_templates.h"
#include "src/shared/settings.h"
#include "src/startup/main_screen.h"
#include "tests/support/trainer_fixture.h"

inline pc::MachineConfig machine_rows(int rows) {
    pc::MachineConfig c;
    c.screen_rows = rows;
    return c;
}

class EditorTest : public testing::Test {
protected:
    explicit EditorTest(int rows = 25) : m(machine_rows(rows)) {}

    // The screen and store as start-up leaves them; the document file is read by start().
    void SetUp() override {
        trainer_fixture::install(m);
        screen_read_geometry();
        build_line_templates();
        std::strcpy(settings.txt_file_name, "DOC.TXT");
        ASSERT_TRUE(xms_detect());
        uint16_t handle = 0;
        ASSERT_TRUE(xms_alloc(XMS_EDITOR_KB, handle));
        line_store.xms_handle = handle;
        line_store.document_lines = XMS_DOCUMENT_LINES;
        xfer = pc::far_ptr(pc::data_alloc(100));
        draw_main_screen();
    }

    // The editor's first call; variant: 0 plain, -1 AutoSpace.
    void start(int16_t variant = 0) {
        settings.auto_space = variant;
        ASSERT_EQ(editor_step(1), 1);
    }

    int16_t press(uint16_t code, uint8_t shift = 0) {
        m.key(code, shift);
        return editor_step(0);
    }
    void type(const std::string& s) {
        for (char c : s) press(uint8_t(c));
    }

    int rows() const { return screen.screen_rows; }
    uint8_t ch(int row, int col) { return screen_get_char(int16_t(row), int16_t(col)); }
    uint8_t attr(int row, int col) { return m.video().attr_at(row, col); }
    std::string row_text(int row, int from = 0, int count = 80) {
        std::string s;
        for (int c = from; c < from + count; ++c) s += char(ch(row, c));
        return s;
    }
    // A document line as the store holds it (79 cells).
    std::string stored(int16_t line) {
        line_store_get(line_store.xms_handle, xfer, 80, uint32_t(line) * 80);
        return std::string(reinterpret_cast<char*>(xfer), 79);
    }
    void store(int16_t line, const std::string& cells) {
        std::memcpy(xfer, templates.blank_line, 80);
        std::memcpy(xfer, cells.data(), std::min<size_t>(cells.size(), 79));
        line_store_put(line_store.xms_handle, xfer, 80, uint32_t(line) * 80);
    }
    // The cursor as the user sees it: hardware position on the screen.
    int cursor_screen_row() { return m.video().cursor_row(); }
    int cursor_screen_col() { return m.video().cursor_col(); }
    std::string indicator() { return row_text(0, 0, 8); }
    std::string status_text(int col, int count) { return row_text(rows() - 1, col, count); }

    // A file in the machine's directory, and every name there (hidden ones too), in order.
    std::string path(const std::string& name) { return m.files_dir() + "/" + name; }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(m.files_dir())) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::string blank() { return std::string(reinterpret_cast<const char*>(templates.blank_line), 79); }
    static std::string separator() { return std::string(reinterpret_cast<const char*>(templates.separator_line), 79); }
    // A copy line: text from column 2, bar at 40.
    static std::string copy_line(const std::string& copy, const std::string& sent = "") {
        std::string s = blank();
        s.replace(2, copy.size(), copy);
        s.replace(42, sent.size(), sent);
        return s;
    }

    pc::TestMachine m;
    uint8_t* xfer = nullptr;  // store transfers go through conventional memory
};
