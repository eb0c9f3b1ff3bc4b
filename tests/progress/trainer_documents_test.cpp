// Documents the trainer itself saved after whole tests on the test machine, read back as a
// training record: each test's kind, speed, lag and result as the trainer showed them, and the
// copy checked by the trainer's own rule up to the last character typed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "src/editor/document_files.h"
#include "src/shared/result_codes.h"
#include "src/shared/settings.h"
#include "src/training/text_out_series.h"
#include "src/training/timed_test.h"
#include "tests/support/trainer_fixture.h"
#include "tests/training/bank_fixture.h"
#include "tests/training/test_user.h"
#include "tools/progress/record_reader.h"

using namespace test_user;
using progress::TestKind;

namespace {

struct Shown {
    std::string result;  // "E" errors "/" total on the status line
    std::string lag;     // "A" and the average
};

std::string field(int16_t col, int16_t n) {
    std::string s = trainer_fixture::screen_text(0, col, n);
    return s.substr(0, s.find(' '));
}

class TrainerDocuments : public testing::Test {
protected:
    void SetUp() override {
        trainer_fixture::bring_up(user);
        settings.auto_space = 0;
        settings.mask_mode = 0;
    }
    Shown run(int16_t expected = TEST_FASTER) {
        EXPECT_EQ(run_timed_test(), expected);
        user.settle();
        return Shown{field(28, 12), field(22, 6)};
    }
    progress::TrainingRecord saved_record() {
        EXPECT_EQ(document_save(), 0);
        char name[] = "/tmp/morz-trainer-docs-XXXXXX";
        EXPECT_NE(mkdtemp(name), nullptr);
        dir = name;
        std::ofstream(dir + "/UNTITLED.TXT", std::ios::binary) << user.read_file("UNTITLED.TXT");
        progress::TrainingRecord r;
        progress::read_training_record({dir}, {}, r, stderr);
        if (getenv("MORZ_SHOW_DOCUMENT")) std::fputs(user.read_file("UNTITLED.TXT").c_str(), stderr);
        return r;
    }
    void TearDown() override {
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
    User user;
    std::string dir;
};

// Typed `lag` characters behind: each character, or for `wrong(k)` another one.
Script typed_copy(const std::string& text, size_t upto, int lag, const std::function<bool(size_t)>& wrong,
                  bool tab_after_groups) {
    Script s;
    for (size_t k = 0; k < upto && k < text.size(); ++k) {
        char c = text[k];
        if (wrong(k)) c = c == 'V' ? 'W' : 'V';
        s.copy.push_back({uint16_t(uint8_t(c)), int(k) + 1 + lag});
        if (tab_after_groups && k % 5 == 4) s.copy.push_back({TAB, int(k) + 1 + lag});
    }
    return s;
}

}  // namespace

TEST_F(TrainerDocuments, EveryKindOfTestReadsAsTheTrainerCheckedIt) {
    std::vector<Shown> shown;
    std::vector<std::string> texts;
    std::vector<int32_t> copied;  // positions up to the last character the user typed

    // 1: letters at 200, some wrong and some missed (the last one typed counts).
    settings.speed = 200;
    int wrong = 0, missing = 0;
    user.script = [&](int, const std::string& text) {
        Script s = copy_script(text, 2, wrong, missing);
        s.finishing = {{ESC, 20000}, {TAB, 21000}};
        texts.push_back(text);
        size_t last = text.size() - 1;
        while (last % 11 == 5) --last;  // copy_script leaves these out
        copied.push_back(int32_t(last + 1));
        return s;
    };
    shown.push_back(run());

    // 2: mixed groups, ended with Esc after 40 characters of which 30 were copied right.
    settings.test_mode = TEST_MODE_MIX;
    settings.speed = 210;
    user.script = [&](int, const std::string& text) {
        Script s = typed_copy(text, 30, 2, [](size_t) { return false; }, true);
        s.esc_after = 40;
        s.finishing = {{ESC, 3000}, {ESC, 4000}};
        texts.push_back(text);
        copied.push_back(30);
        return s;
    };
    shown.push_back(run(TEST_END));

    // 3: call signs from the bank in the line layout, spaces typed as they are heard.
    set_callsign_bank("DL1ABC\nW1AW\nJA1XYZ\nVK2ABC\nOH2BH\n");
    settings.test_mode = TEST_MODE_RUFZ_REAL;
    settings.speed = 300;
    user.script = [&](int, const std::string& text) {
        Script s = typed_copy(text, text.size(), 3, [](size_t k) { return k % 13 == 4; }, false);
        s.finishing = {{ESC, 20000}, {TAB, 21000}};
        texts.push_back(text);
        copied.push_back(-1);
        return s;
    };
    shown.push_back(run());

    // 4: letters in AutoSpace, every fourth group heard short and closed with the group-end key.
    settings.test_mode = TEST_MODE_LETTER;
    settings.auto_space = -1;
    settings.speed = 220;
    user.script = [&](int, const std::string& text) {
        Script s;
        for (size_t k = 0; k < text.size(); ++k) {
            int after = int(k) + 3;
            size_t place = k % 5, group = k / 5;
            if (group % 4 == 2 && place >= 3) {
                if (place == 3) s.copy.push_back({uint16_t('*'), after});
                continue;
            }
            char c = k % 7 == 3 ? (text[k] == 'V' ? 'W' : 'V') : text[k];
            s.copy.push_back({uint16_t(uint8_t(c)), after});
        }
        s.finishing = {{ESC, 30000}, {SHIFT_TAB, 31000}};
        texts.push_back(text);
        size_t last = text.size() - 1;
        while ((last / 5) % 4 == 2 && last % 5 >= 3) --last;
        copied.push_back(int32_t(last + 1));
        return s;
    };
    shown.push_back(run(TEST_SAME));
    settings.auto_space = 0;

    // 5: Text Out of a file in mixed case, one minute, ended after the first test.
    user.write_file("TEXT.TXT", "The quick brown fox jumps over the lazy dog.\r\n");
    settings.text_out_active = -1;
    settings.text_out_duration = 1;
    settings.text_out_order = ORDER_NORMAL;
    settings.speed = 200;
    user.script = [&](int, const std::string& text) {
        std::string upper = text;
        for (char& c : upper) c = char(std::toupper(uint8_t(c)));
        Script s = typed_copy(upper, upper.size(), 2, [](size_t k) { return k % 17 == 9; }, false);
        s.finishing = {{ESC, 20000}, {ESC, 21000}};
        texts.push_back(text);
        copied.push_back(-1);
        return s;
    };
    run_text_out("TEXT.TXT");
    user.settle();
    shown.push_back(Shown{field(28, 12), field(22, 6)});

    progress::TrainingRecord r = saved_record();
    ASSERT_EQ(r.tests.size(), 5u);
    const TestKind kinds[] = {TestKind::letter, TestKind::mix, TestKind::rufz_real, TestKind::letter, TestKind::text};
    const int speeds[] = {200, 210, 300, 220, 200};
    uint64_t chars_sent = 0;
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const progress::TestRecord& t = r.tests[i];
        EXPECT_STREQ(progress::kind_name(t.kind), progress::kind_name(kinds[i]));
        EXPECT_EQ(t.speed, speeds[i]);
        ASSERT_TRUE(t.checked);
        EXPECT_EQ("E" + std::to_string(t.errors) + "/" + std::to_string(t.total), shown[i].result);
        ASSERT_TRUE(t.has_lag);
        EXPECT_EQ("A" + std::to_string(t.lag), shown[i].lag);
        EXPECT_EQ(t.sent, t.total);
        // -1: the copy reaches the last character sent
        EXPECT_EQ(t.copied_to, copied[i] >= 0 ? copied[i] : t.sent);
        // Where the copy reaches the end, the trainer's count and the record's are the same.
        if (t.copied_to == t.sent) {
            EXPECT_EQ(t.wrong_to, t.errors);
        }
        chars_sent += uint64_t(t.copied_to);
        if (i > 0) {
            EXPECT_GE(t.minute, r.tests[i - 1].minute);
        }
    }
    // The aborted test: the 30 copied are right, the rest the trainer counted were never sent.
    EXPECT_EQ(r.tests[1].wrong_to, 0);
    EXPECT_EQ(r.tests[1].errors, r.tests[1].total - 30);
    EXPECT_DOUBLE_EQ(r.tests[1].error_rate(), 0.0);
    EXPECT_GT(r.tests[0].errors, 10);
    EXPECT_GT(r.tests[3].wrong_to, 10);  // the short groups' missing places and the wrong ones
    uint64_t counted = 0;
    for (const progress::CharCounts& c : r.chars) counted += c.sent;
    EXPECT_EQ(counted, chars_sent);
}
