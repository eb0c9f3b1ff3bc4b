// The file name picker on the test machine: the names of the directory as DOS finds them, the
// list and its highlight on the screen, scrolling, choosing, Esc, and the files it leaves out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "pc/pc.h"
#include "src/editor/file_picker.h"
#include "src/screen/windows.h"
#include "src/shared/result_codes.h"
#include "src/shared/settings.h"
#include "src/startup/main_screen.h"
#include "src/startup/menu.h"
#include "tests/support/key_script.h"
#include "tests/support/trainer_fixture.h"

using namespace trainer_fixture;

namespace {

constexpr uint64_t kKeyGap = 10'000'000;  // 10 ms between the user's keys

// The visible list as the user sees it after each key: rows 7 to 14 from column 3.
struct ListShot {
    std::vector<std::string> names;  // trimmed
    int highlighted = 0;             // 1-based row in reverse video, 0 for none
    bool highlight_fits = true;      // reverse video on the name's own characters only
};

class PickerUser : public pc::TestMachine {
public:
    std::vector<ListShot> shots;
    // Keys one per 10 ms; the list is looked at before the first and after each but the last.
    void keys(std::initializer_list<uint16_t> words) {
        uint64_t t = now_ns();
        look_at_.push_back(t + kKeyGap / 2);
        size_t i = 0;
        for (uint16_t w : words) {
            t += kKeyGap;
            key_at(t, w);
            if (++i < words.size()) look_at_.push_back(t + kKeyGap / 2);
        }
    }
    void idle(uint32_t ns) override {
        pc::TestMachine::idle(ns);
        while (!look_at_.empty() && now_ns() >= look_at_.front()) {
            shots.push_back(look());
            look_at_.erase(look_at_.begin());
        }
    }

private:
    std::vector<uint64_t> look_at_;
    ListShot look() {
        ListShot s;
        for (int r = 0; r < 8; ++r) {
            std::string name;
            for (int c = 3; c <= 14; ++c) name += char(video().char_at(7 + r, c));
            name.erase(name.find_last_not_of(' ') + 1);
            bool reverse = video().attr_at(7 + r, 3) == 0x70;
            if (reverse) {
                if (s.highlighted) s.highlight_fits = false;
                s.highlighted = r + 1;
            }
            for (int c = 3; c <= 16; ++c) {
                bool in_name = c - 3 < int(name.size());
                if ((video().attr_at(7 + r, c) == 0x70) != (reverse && in_name)) s.highlight_fits = false;
            }
            s.names.push_back(name);
        }
        return s;
    }
};

// The names in the order the directory gives them (the picker does not sort).
std::vector<std::string> dos_order(const char* pattern) {
    std::vector<std::string> names;
    pc::FindData fd{};
    for (int r = pc::find_first(pattern, fd, 0); r == 0; r = pc::find_next(fd)) names.push_back(fd.name);
    pc::find_close(fd);
    return names;
}

std::string whole_screen(pc::TestMachine& m) {
    std::string s;
    for (int row = 0; row < m.video().rows(); ++row)
        for (int col = 0; col < 80; ++col) {
            s += char(m.video().char_at(row, col));
            s += char(m.video().attr_at(row, col));
        }
    return s;
}

class FilePickerRun : public testing::Test {
protected:
    void SetUp() override { bring_up(user); }
    void files(int n) {
        for (int i = 1; i <= n; ++i) user.write_file("NAME" + std::to_string(i) + ".TXT", "x");
        order = dos_order("*.*");
        ASSERT_EQ(order.size(), size_t(n));
    }
    // Names k to k + 7 of the directory (1-based), blank rows past the last.
    std::vector<std::string> from(size_t k) {
        std::vector<std::string> rows;
        for (size_t i = k; i < k + 8; ++i) rows.push_back(i <= order.size() ? order[i - 1] : "");
        return rows;
    }
    int16_t run(std::initializer_list<uint16_t> keys) {
        before = whole_screen(user);
        user.keys(keys);
        int16_t result = file_picker_run(dest, "*.*");
        after = whole_screen(user);
        return result;
    }
    PickerUser user;
    std::vector<std::string> order;
    char dest[17] = "unchanged";
    std::string before, after;
};

}  // namespace

TEST(FilePickerWindow, FramedWithItsTitle) {
    pc::TestMachine m;
    bring_up(m, false);
    int16_t win = file_picker.file_picker_window;
    ASSERT_GE(win, 0);
    EXPECT_EQ(windows.window_table[win].width, 17);
    EXPECT_EQ(windows.window_table[win].height, 10);
    EXPECT_EQ(window_text(win, 0, 0, 17), "\xDA" "FileName" + std::string(7, '\xC4') + "\xBF");
    EXPECT_EQ(window_text(win, 9, 0, 17), "\xC0" + std::string(15, '\xC4') + "\xD9");
    for (int16_t r = 1; r <= 8; ++r) EXPECT_EQ(window_text(win, r, 0, 17), "\xB3" + std::string(15, ' ') + "\xB3");
    for (int16_t c = 0; c < 17; ++c) EXPECT_EQ(window_attr(win, 0, c), 0x07);
}

// Up on the first name and Down on the last change nothing; Enter takes the name, extension
// and all; the screen under the window comes back.
TEST_F(FilePickerRun, ThreeNames) {
    files(3);
    EXPECT_EQ(run({UP, DOWN, DOWN, DOWN, DOWN, ENTER}), -1);
    EXPECT_STREQ(dest, order[2].c_str());
    ASSERT_EQ(user.shots.size(), 6u);
    const int want_row[] = {1, 1, 2, 3, 3, 3};
    for (size_t i = 0; i < user.shots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(user.shots[i].names, from(1));
        EXPECT_EQ(user.shots[i].highlighted, want_row[i]);
        EXPECT_TRUE(user.shots[i].highlight_fits);
    }
    EXPECT_EQ(after, before);
}

// Eight of twenty names show; Down on the last row scrolls the list up and highlights the
// ninth name on row 14; Up on the top row scrolls it back down.
TEST_F(FilePickerRun, TwentyNamesScroll) {
    files(20);
    EXPECT_EQ(run({DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, UP, UP, UP, UP, UP, UP, UP, UP, UP, ENTER}),
              -1);
    ASSERT_EQ(user.shots.size(), 19u);
    EXPECT_EQ(user.shots[0].names, from(1));
    EXPECT_EQ(user.shots[7].names, from(1));
    EXPECT_EQ(user.shots[7].highlighted, 8);
    EXPECT_EQ(user.shots[8].names, from(2));   // the ninth name, highlighted, on row 14
    EXPECT_EQ(user.shots[8].highlighted, 8);
    EXPECT_EQ(user.shots[9].names, from(3));
    EXPECT_EQ(user.shots[9].highlighted, 8);
    EXPECT_EQ(user.shots[10].names, from(3));  // Up moves within the rows
    EXPECT_EQ(user.shots[10].highlighted, 7);
    EXPECT_EQ(user.shots[16].highlighted, 1);  // name 3 on the top row
    EXPECT_EQ(user.shots[17].names, from(2));  // Up on the top row scrolls down
    EXPECT_EQ(user.shots[17].highlighted, 1);
    EXPECT_EQ(user.shots[18].names, from(1));
    for (const ListShot& s : user.shots) EXPECT_TRUE(s.highlight_fits);
    EXPECT_STREQ(dest, order[0].c_str());
    EXPECT_EQ(after, before);
}

// Down to the last of twenty names, which stays on the bottom row; Enter takes it.
TEST_F(FilePickerRun, LastOfMany) {
    files(20);
    std::initializer_list<uint16_t> keys = {DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN,
                                            DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, ENTER};
    EXPECT_EQ(run(keys), -1);
    EXPECT_EQ(user.shots.back().names, from(13));
    EXPECT_EQ(user.shots.back().highlighted, 8);
    EXPECT_STREQ(dest, order[19].c_str());
}

TEST_F(FilePickerRun, EscLeavesTheDestinationAsItWas) {
    files(3);
    EXPECT_EQ(run({DOWN, 'X', ESC}), 0);
    EXPECT_STREQ(dest, "unchanged");
    EXPECT_EQ(user.shots[2].highlighted, 2);  // another key is ignored
    EXPECT_EQ(after, before);
}

// Only ordinary files are listed: no directories (nor "." and ".."), no hidden files, no pipes, and no
// name longer than a DOS name (it would not fit its place in the list).
TEST_F(FilePickerRun, OnlyOrdinaryFilesWithDosNames) {
    ASSERT_EQ(mkdir((user.files_dir() + "/SUBDIR").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((user.files_dir() + "/OTHER.DIR").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((user.files_dir() + "/PIPE.TXT").c_str(), 0644), 0);  // reading it would wait
    user.write_file(".hidden", "x");
    user.write_file("a_very_long_file_name.txt", "x");
    EXPECT_EQ(count_matching_files("*.*"), -1);
    EXPECT_EQ(run({ENTER}), 0);  // nothing to choose: the Enter is not even read
    EXPECT_EQ(user.keys_pending(), 1u);
    EXPECT_STREQ(dest, "unchanged");
    EXPECT_EQ(after, before);

    user.write_file("SHORTNAM.TXT", "x");
    user.write_file("README", "x");
    EXPECT_EQ(count_matching_files("*.*"), 2);
    EXPECT_EQ(count_matching_files("*.TXT"), 1);
    EXPECT_EQ(count_matching_files("*.DTA"), -1);
    EXPECT_EQ(file_picker_run(dest, "*.txt"), -1);  // the Enter still waiting
    EXPECT_STREQ(dest, "SHORTNAM.TXT");
}

// The menu's Text Out item: the chosen name goes into text_out_file, AutoSpace is switched off
// and the menu closes for Text Out; Esc in the picker keeps the menu open.
TEST_F(FilePickerRun, MenuTextOutTakesTheChosenName) {
    files(2);
    settings.auto_space = -1;
    user.keys({UP, ENTER, ESC, ENTER, DOWN, ENTER});
    EXPECT_EQ(run_menu(), MENU_TEXT_OUT);
    EXPECT_STREQ(settings.text_out_file, order[1].c_str());
    EXPECT_EQ(settings.text_out_active, -1);
    EXPECT_EQ(settings.auto_space, 0);
}
