// A fresh test machine with the program state reset and the screen geometry read.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "src/screen/screen.h"
#include "tests/support/trainer_fixture.h"

class ScreenTest : public ::testing::Test {
protected:
    explicit ScreenTest(int rows = 25) : m(config(rows)) {
        trainer_fixture::install(m);
        screen_read_geometry();
    }
    static pc::MachineConfig config(int rows) {
        pc::MachineConfig c;
        c.screen_rows = rows;
        return c;
    }
    // The characters of cells (row, col) .. (row, col + n - 1).
    std::string chars(int row, int col, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char(m.video().char_at(row, col + i));
        return s;
    }
    // A screen with a different character and attribute in every cell.
    void fill_pattern() {
        for (int r = 0; r < m.video().rows(); ++r)
            for (int c = 0; c < 80; ++c) screen_put_char(int16_t(r), int16_t(c), uint8_t('A' + (r * 80 + c) % 26), uint8_t(r + c));
    }
    std::string snapshot() {
        const uint8_t* p = pc::linear_ptr(0xB8000);
        return std::string(reinterpret_cast<const char*>(p), size_t(m.video().rows()) * 160);
    }
    pc::TestMachine m;
};
