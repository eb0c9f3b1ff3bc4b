// The main screen cell for cell, the windows built at start-up, the line templates and the
// test character pool.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/editor/file_picker.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/line_store.h"
#include "src/shared/line_templates.h"
#include "src/shared/main_screen_state.h"
#include "src/shared/settings.h"
#include "src/shared/status_line.h"
#include "src/startup/main_screen.h"
#include "tests/support/key_script.h"
#include "tests/support/trainer_fixture.h"

using namespace trainer_fixture;

namespace {

// The defaults are a blank in attribute 0x07, so an untouched Grid is already an empty screen and
// a test names just the cells that differ. The defaulted comparison covers character and attribute
// together.
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

struct Grid {
    int rows;
    std::vector<Cell> cells;
    // Cells lie row after row, 80 to a row, so row 24, column 4 is index 24 * 80 + 4 = 1924.
    explicit Grid(int r) : rows(r), cells(size_t(r) * 80) {}
    // There is no clipping: text that runs past column 79 spills into the next row, and on the
    // last row it would write beyond the vector. Keep column plus length within 80; "UNTITLED.TXT"
    // at 67 ends on 78.
    void put(int row, int col, const std::string& text, uint8_t attr) {
        for (size_t i = 0; i < text.size(); ++i) cells[size_t(row) * 80 + col + i] = {uint8_t(text[i]), attr};
    }
};

struct ScreenCase {
    int rows;
    bool alt_keys;
    bool sound_board;
    const char* settings_file;  // nullptr: none
    const char* auto_space_text;
};

class MainScreenCells : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(MainScreenCells, EveryCellAsDrawn) {
    const ScreenCase& c = GetParam();
    pc::MachineConfig config;
    config.screen_rows = c.rows;
    pc::TestMachine m(config);
    // The settings file has to be in place before bring_up, because the AutoSpace text follows
    // what start-up reads: a second line of 0 gives "AS Off", while 1 or no file gives "AS On ".
    if (c.settings_file) m.write_file("MORZ.INI", c.settings_file);
    bring_up(m, false);
    // Both flags are set after bring_up and before the draw, so the status line follows the case
    // whatever start-up put there.
    settings.alt_function_keys = c.alt_keys ? -1 : 0;
    settings.sound_board_present = c.sound_board ? -1 : 0;
    draw_main_screen();
    show_bank_and_capacity();

    Grid want(c.rows);
    // The bar goes in first because put overwrites; laid down after the fields it would erase
    // them.
    want.put(0, 0, std::string(80, ' '), 0x70);
    want.put(0, 42, c.auto_space_text, 0x70);
    want.put(0, 49, "RR On ", 0x70);
    want.put(0, 56, "ML 13100", 0x70);
    want.put(0, 67, "UNTITLED.TXT", 0x70);
    // The divider runs from row 1 to the row above the status line: rows 1 to 23 on a screen of 25
    // rows, 1 to 48 on one of 50.
    for (int r = 1; r <= c.rows - 2; ++r) want.put(r, 40, "\xB3", 0x07);
    int s = c.rows - 1;
    // The prefix fills columns 0 to 3 and joins the label at 4 to read "Alt+F1:Menu", but in the
    // plain attribute. The labels keep their columns with or without it.
    if (c.alt_keys) want.put(s, 0, "Alt+", 0x07);
    want.put(s, 4, "F1:Menu", 0x70);
    want.put(s, 12, "F2:Sprt", 0x70);
    want.put(s, 20, "F3:Save", 0x70);
    want.put(s, 28, "F4:Sprt/Save", 0x70);
    want.put(s, 41, "F5:Err", 0x70);
    if (c.sound_board) want.put(s, 48, "F7,F8:Vol", 0x70);

    // Checked before the loops, which take the number of rows from the case and would otherwise
    // compare rows of a different layout.
    ASSERT_EQ(screen.screen_rows, c.rows);
    for (int r = 0; r < c.rows; ++r)
        for (int col = 0; col < 80; ++col) {
            Cell got{uint8_t(screen_text(int16_t(r), int16_t(col), 1)[0]), screen_attr(int16_t(r), int16_t(col))};
            const Cell& w = want.cells[size_t(r) * 80 + col];
            // ASSERT leaves at the first wrong cell; with EXPECT one wrong attribute could report
            // up to 4000 cells on a screen of 50 rows.
            ASSERT_EQ(got, w) << "row " << r << " column " << col << ": '" << char(got.ch) << "' "
                              << int(got.attr) << ", want '" << char(w.ch) << "' " << int(w.attr);
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MainScreenCells,
                         ::testing::Values(ScreenCase{25, false, false, nullptr, "AS On "},
                                           ScreenCase{50, false, false, nullptr, "AS On "},
                                           ScreenCase{25, true, true, "?/,.=*\r\n0\r\n", "AS Off"},
                                           ScreenCase{50, true, true, "?/,.=*\r\n1\r\n", "AS On "}),
                         [](const auto& info) {
                             const ScreenCase& c = info.param;
                             // googletest needs a unique name for each case. The third becomes
                             // "25RowsAltKeysSoundBoardSettingsFile"; a new case that differs only
                             // in the content of its settings file would clash and needs another
                             // part in the name.
                             return std::to_string(c.rows) + "Rows" + (c.alt_keys ? "AltKeys" : "") +
                                    (c.sound_board ? "SoundBoard" : "") + (c.settings_file ? "SettingsFile" : "");
                         });

}  // namespace

namespace {

struct WindowCase {
    // A pointer to member lets the table name the handle, while its value is read from main_screen
    // when the case is checked.
    int16_t MainScreen::*handle;
    int16_t width, height;
    uint8_t attr;
    bool framed;
    std::vector<std::tuple<int16_t, int16_t, std::string, uint8_t>> texts;
};

// Puts two character codes into a copy of the row; 24 to 27 are the up, down, right and left
// arrows of the PC character set. Positions count from the start of the text, which the table
// places at window column 1, so index 10 shows at window column 11.
std::string arrows(const char* row, int a, char ca, int b, char cb) {
    std::string s = row;
    s[size_t(a)] = ca;
    s[size_t(b)] = cb;
    return s;
}

TEST(StartUpWindows, SizesFramesAndFixedTextsInCreationOrder) {
    pc::TestMachine m;
    bring_up(m, false);
    std::vector<WindowCase> cases = {
        {&MainScreen::menu_window, 33, 19, 0x07, true,
         {{0, 1, "MORZ Ver 1.21", 0x07}, {1, 1, " MOR trainer               ", 0x07},
          {3, 1, " Save As                .TXT", 0x07}, {11, 1, " Key Alias(?/,.=*):(      )", 0x07},
          {17, 1, " Text Out                  ", 0x07}}},
        {&MainScreen::test_status_window, 21, 1, 0x70, false, {{0, 0, "Tab:Cont Esc:Pause   ", 0x70}}},
        {&MainScreen::trainer_status_window, 21, 1, 0x70, false, {{0, 0, "Esc: Abort Trainer   ", 0x70}}},
        {&MainScreen::print_window, 19, 4, 0x70, true, {{1, 1, std::string(17, ' '), 0x70}}},
        {&MainScreen::overwrite_window, 22, 4, 0x70, true,
         {{1, 1, "             exists.", 0x70}, {2, 1, "Over Write(Y/N)?    ", 0x70}}},
        {&MainScreen::hsm_info_window, 26, 7, 0x70, true,
         {{1, 1, "Speed              paris", 0x70}, {2, 1, "Tone               Hz   ", 0x70},
          {3, 1, "chars/word              ", 0x70}, {5, 1, std::string(24, ' '), 0x07}}},
        {&MainScreen::hsm_help_window, 26, 7, 0x70, true,
         {{1, 1, arrows("Speed Up:     Down:     ", 10, 24, 20, 25), 0x70},
          {2, 1, arrows("Tone  Up:     Down:     ", 10, 26, 20, 27), 0x70},
          {3, 1, "Chars Up:PgUp Down:PgDn ", 0x70}, {4, 1, "Alt-QAZ:Auto(Fixed len) ", 0x70},
          {5, 1, "Alt-RFV:Auto(Random len)", 0x70}}},
        {&MainScreen::bad_text_window, 16, 7, 0x07, true,
         {{2, 2, "Bad Text File", 0x07}, {4, 2, "Hit any key!", 0x07}}},
    };
    // Handles count up from 0 in order of creation, so the table must keep that order: the menu is
    // 0, the help window 6, the file picker 7 and the bad text window 8.
    int16_t expected_handle = 0;
    for (const WindowCase& c : cases) {
        // The file picker makes its own window between the help and the bad text windows.
        if (c.handle == &MainScreen::bad_text_window) {
            EXPECT_EQ(file_picker.file_picker_window, expected_handle++);
        }
        int16_t win = main_screen.*c.handle;
        SCOPED_TRACE(win);
        EXPECT_EQ(win, expected_handle++);
        const TextWindow& w = windows.window_table[win];
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.height, c.height);
        EXPECT_EQ(w.screen_row, -1);
        if (c.framed) {
            // The last row and column are one less than the size. The top edge between its corners
            // is not compared here, because a title may stand in it, as in the menu.
            int16_t b = int16_t(c.height - 1), r = int16_t(c.width - 1);
            EXPECT_EQ(window_text(win, 0, 0, 1), "\xDA");
            EXPECT_EQ(window_text(win, 0, r, 1), "\xBF");
            EXPECT_EQ(window_text(win, b, 0, 1), "\xC0");
            EXPECT_EQ(window_text(win, b, r, 1), "\xD9");
            EXPECT_EQ(window_text(win, b, 1, int16_t(c.width - 2)), std::string(size_t(c.width - 2), '\xC4'));
            EXPECT_EQ(window_text(win, 1, 0, 1), "\xB3");
            EXPECT_EQ(window_attr(win, b, r), c.attr);
        }
        for (const auto& [row, col, text, attr] : c.texts) {
            EXPECT_EQ(window_text(win, row, col, int16_t(text.size())), text) << "row " << row;
            for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(window_attr(win, row, int16_t(col + i)), attr);
        }
    }
    // Every menu label stands on its item's row.
    for (int16_t i = 0; i < 17; ++i)
        EXPECT_EQ(window_text(main_screen.menu_window, int16_t(i + 1), 1, int16_t(std::strlen(MENU_LABELS[i]))),
                  MENU_LABELS[i]);
    // The 13 characters of the title end at column 13, so 18 line characters fill columns 14 to 31
    // and the corner stands at 32, the last of 33.
    EXPECT_EQ(window_text(main_screen.menu_window, 0, 14, 19), std::string(18, '\xC4') + "\xBF");
}

TEST(StartUpTables, LineTemplatesAndTestCharacters) {
    pc::TestMachine m;
    bring_up(m, false);
    std::string blank(79, ' ');
    blank[40] = '\xB3';
    // Comparing 80 bytes takes in the zero after the 79 characters, so a template without its
    // terminator fails too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(templates.blank_line), 80), blank + '\0');
    std::string sep(79, '\xC4');
    for (int c : {1, 7, 13, 19, 25, 31, 37}) sep[size_t(c)] = '\xF9';
    sep[40] = '\xB3';
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(templates.separator_line), 80), sep + '\0');

    std::string pool;
    // Going through the whole array fixes its size as well as its order: 26 letters, 10 digits and
    // 5 signs make 41.
    for (int16_t ch : main_screen.test_characters) pool += char(ch);
    EXPECT_EQ(pool, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/?,.=");
}

TEST(TopLineFields, SpeedNameAndBankRedrawOnlyTheirField) {
    pc::TestMachine m;
    bring_up(m, false);
    settings.speed = 1000;
    show_speed();
    // Going from four digits to two shows that the field is padded: without the blanks the end of
    // "S1000" would remain behind "S50".
    settings.speed = 50;
    show_speed();
    EXPECT_EQ(screen_text(0, 10, 5), "S50  ");
    std::strcpy(settings.txt_file_name, "AB.TXT");
    show_document_name();
    // The field is 13 columns wide, 67 to 79, and the shorter name must blank out the rest of
    // "UNTITLED.TXT".
    EXPECT_EQ(screen_text(0, 67, 13), "AB.TXT       ");
    settings.callsign_bank_ready = 0;
    line_store.document_lines = 1534;
    show_bank_and_capacity();
    EXPECT_EQ(screen_text(0, 49, 6), "RR Off");
    EXPECT_EQ(screen_text(0, 56, 7), "ML 1534");
    // Redrawing a field must keep the bar's attribute, so the whole row is checked after the three
    // updates.
    for (int c = 0; c < 80; ++c) EXPECT_EQ(screen_attr(0, int16_t(c)), 0x70);
}

}  // namespace
