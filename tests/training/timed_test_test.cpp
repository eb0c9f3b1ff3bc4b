// Whole timed tests on the test machine with a user who copies, makes mistakes and presses
// his keys in the finishing minute: the document, the marks, the counts, the sound and the
// series of tests.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>

#include "src/editor/document_files.h"
#include "src/editor/editor_view.h"
#include "src/editor/typing_lag.h"
#include "src/morse/morse_sender.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/result_codes.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/shared/tick_clock.h"
#include "src/startup/main_loop.h"
#include "src/training/timed_test.h"
#include "tests/support/trainer_fixture.h"
#include "tests/training/bank_fixture.h"
#include "tests/training/test_user.h"

using namespace test_user;

namespace {

// Types nothing; in the finishing minute Esc reveals the text and Esc again ends the test.
Script reveal_then_end(int, const std::string&) {
    Script s;
    s.finishing = {{ESC, 100}, {ESC, 200}};
    return s;
}

constexpr uint64_t kMs = 1'000'000;
constexpr uint64_t kSecond = 1'000'000'000;

class TimedTestRun : public testing::Test {
protected:
    void SetUp() override {
        trainer_fixture::bring_up(user);
        settings.auto_space = 0;
    }
    // The right half of the test's lines as the shot shows them, six groups a line.
    static std::string sent_groups(const ScreenShot& s, int first_row, size_t n) {
        std::string out;
        for (size_t k = 0; k < n; ++k) out += s.at(first_row + int(k / 30), int(42 + (k / 5 % 6) * 6 + k % 5));
        return out;
    }
    static uint8_t sent_attr(const ScreenShot& s, int first_row, size_t k) {
        return s.attr(first_row + int(k / 30), int(42 + (k / 5 % 6) * 6 + k % 5));
    }
    // Tone on/off edges of the PC speaker (port 61h) from time from on, as (on, off) pairs.
    std::vector<std::pair<uint64_t, uint64_t>> tones(uint64_t from, uint64_t to) {
        std::vector<std::pair<uint64_t, uint64_t>> out;
        bool on = false;
        uint64_t start = 0;
        for (const pc::PortWrite& w : user.port_log) {
            if (w.port != 0x61 || w.t_ns < from || w.t_ns > to) continue;
            bool now_on = (w.value & 3) == 3;
            if (now_on && !on) start = w.t_ns;
            if (!now_on && on) out.emplace_back(start, w.t_ns);
            on = now_on;
        }
        return out;
    }
    std::vector<std::string> saved_lines() {
        std::vector<std::string> lines;
        std::istringstream in(user.read_file("UNTITLED.TXT"));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    int16_t run() {
        int16_t result = run_timed_test();
        user.settle();
        return result;
    }

    User user;
};

struct SpeedCase {
    int16_t speed;
    int lag;
};

class WholeLetterTest : public TimedTestRun, public testing::WithParamInterface<SpeedCase> {};

}  // namespace

// The user copies with some characters wrong and some missed, two characters behind, then
// Esc shows the results and Tab goes on; the document and the saved file keep them.
TEST_P(WholeLetterTest, CopyCheckedScoredAndSaved) {
    const SpeedCase c = GetParam();
    settings.speed = c.speed;
    settings.mask_mode = 0;
    int wrong = 0, missing = 0;
    user.script = [&](int, const std::string& text) {
        Script s = copy_script(text, c.lag, wrong, missing);
        s.finishing = {{ESC, 20000}, {TAB, 21000}};
        return s;
    };
    ASSERT_EQ(run(), TEST_FASTER);
    ASSERT_EQ(user.tests.size(), 1u);
    const TestSeen& t = user.tests[0];
    const std::string& text = t.text;
    ASSERT_EQ(text.size(), size_t(sent_text.sent_length + 1));
    ASSERT_GT(text.size(), size_t(c.speed / 2));

    // Sending took about a minute and the finishing minute ended at Tab.
    EXPECT_GT(t.finishing_ns - t.text_ns, 60 * kSecond);
    EXPECT_LT(t.finishing_ns - t.text_ns, 63 * kSecond);
    EXPECT_NEAR(double(t.done_ns - t.finishing_ns), 21.0 * kSecond, 0.1 * kSecond);
    EXPECT_EQ(t.sent_at_finishing, int(text.size()) + 1);  // the text and "+"

    // At "End  ": the text revealed, wrong and missing characters reversed on the lines in view,
    // E and A shown.
    ASSERT_FALSE(t.ended.chars.empty());
    auto wrong_at = [](size_t k) { return k % 11 == 5 || k % 7 == 3; };
    int in_view = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        int row = 2 + int(k / 30) - t.ended.top_line + 1;
        if (row < 1 || row > screen.screen_rows - 2) continue;
        ++in_view;
        int col = int(42 + (k / 5 % 6) * 6 + k % 5);
        ASSERT_EQ(t.ended.at(row, col), text[k]) << k;
        ASSERT_EQ(t.ended.attr(row, col), wrong_at(k) ? 112 : 7) << k;
    }
    EXPECT_GT(in_view, 100);
    std::string result = "E" + std::to_string(wrong + missing) + "/" + std::to_string(text.size());
    EXPECT_EQ(trainer_fixture::screen_text(0, 28, int16_t(result.size())), result);
    std::string average = "A" + std::to_string(c.lag);
    EXPECT_EQ(trainer_fixture::screen_text(0, 22, int16_t(average.size())), average);

    // The whole block as the document holds it: the user's copy left, the sent text right.
    editor_flush_view();
    for (size_t k = 0; k < text.size(); ++k) {
        int16_t line = int16_t(2 + k / 30);
        line_store_get(line_store.xms_handle, editor.line_buffer, 80, uint32_t(line) * 80);
        int col = int((k / 5 % 6) * 6 + k % 5);
        char want = k % 11 == 5 ? ' ' : k % 7 == 3 ? (text[k] == 'A' ? 'B' : 'A') : text[k];
        ASSERT_EQ(char(editor.line_buffer[2 + col]), want) << k;
        ASSERT_EQ(char(editor.line_buffer[42 + col]), text[k]) << k;
    }

    // The header line, on screen and in the saved document.
    EXPECT_EQ(editor.test_first_line, 2);
    ASSERT_EQ(document_save(), 0);
    std::vector<std::string> lines = saved_lines();
    ASSERT_GE(lines.size(), 3u);
    const std::string& header = lines[1];
    ASSERT_EQ(header.size(), 79u);
    EXPECT_EQ(header.substr(42, 6), "S" + std::to_string(c.speed) + std::string(5 - std::to_string(c.speed).size(), char(196)));
    EXPECT_EQ(header.substr(48, average.size()), average);
    EXPECT_EQ(header.substr(54, result.size()), result);
    EXPECT_TRUE(std::regex_match(header.substr(66, 11), std::regex("26123[01] [0-9]{4}"))) << header.substr(66);
    EXPECT_EQ(uint8_t(header[0]), 196);
    // The first saved test line: copy left, sent text right.
    EXPECT_EQ(lines[2].substr(42, 5), text.substr(0, 5));
}

INSTANTIATE_TEST_SUITE_P(Speeds, WholeLetterTest, testing::Values(SpeedCase{200, 2}, SpeedCase{1000, 2}),
                         [](const auto& info) { return std::to_string(info.param.speed); });

// The preamble as heard: the kind of test, the speed, VVV and =, each ending with a word gap.
TEST_F(TimedTestRun, PreambleNamesTheKindAndTheSpeed) {
    struct Case {
        int16_t test_mode, text_out, speed;
        const char* heard;
    };
    const char* tail = " | ...- ...- ...- | -...-";
    for (const Case& c : {Case{0, 0, 1000, "--- --- --- --- --- | .---- ----- ----- -----"},
                          Case{1, 0, 1000, "----- ----- ----- ----- ----- | .---- ----- ----- -----"},
                          Case{2, 0, 900, "-- -- -- -- -- | ----. ----- -----"},
                          Case{3, 0, 1000, ".-. .-. .-. .-. .-. | .---- ----- ----- -----"},
                          Case{4, 0, 1000, ".-. .-. .-. .-. .-. | .---- ----- ----- -----"},
                          Case{3, -1, 1000, ".... .-. .... .-. .... .-. | .---- ----- ----- -----"}}) {
        settings.test_mode = c.test_mode;
        settings.text_out_active = c.text_out;
        settings.speed = c.speed;
        if (c.test_mode == 4) set_callsign_bank("DL1ABC\n");
        if (c.text_out) {
            std::strcpy(sent_text.text, "TEXT OUT");  // what a text file would have given
            sent_text.sent_length = 8;
        }
        user.tests.clear();
        user.port_log.clear();
        user.script = reveal_then_end;
        ASSERT_EQ(run(), TEST_END);
        const TestSeen& t = user.tests[0];
        // Tones in units of 6 ticks: a gap of 3 units parts characters, one of 7 or more words.
        const double unit = 6.0 * kSecond / c.speed;
        std::string heard;
        uint64_t prev_off = 0;
        for (auto [on, off] : tones(0, t.text_ns)) {
            if (prev_off) {
                double gap = double(on - prev_off) / unit;
                if (gap > 2.5) heard += gap > 5.5 ? " | " : " ";
            }
            heard += double(off - on) / unit > 2 ? '-' : '.';
            prev_off = off;
        }
        EXPECT_EQ(heard, std::string(c.heard) + tail) << c.test_mode << " " << c.text_out;
        if (c.text_out) {
            EXPECT_EQ(trainer_fixture::screen_text(2, 42, 8), "TEXT OUT");
        }
    }
}

TEST_F(TimedTestRun, EscWhileSendingStopsTheTextAndSendsThePlusInFull) {
    settings.speed = 1000;
    user.script = [](int, const std::string&) {
        Script s;
        s.esc_after = 10;
        s.finishing = {{ESC, 500}, {ESC, 600}};
        return s;
    };
    ASSERT_EQ(run(), TEST_END);
    const TestSeen& t = user.tests[0];
    ASSERT_GT(t.esc_ns, 0u);
    EXPECT_LE(t.sent_at_finishing, 12);  // ten or eleven characters, then "+"
    // After the Esc: at most the cut tone of the character being sent, then .-.-.
    auto edges = tones(t.esc_ns, t.finishing_ns);
    ASSERT_GE(edges.size(), 5u);
    ASSERT_LE(edges.size(), 6u);
    const double want[] = {1, 3, 1, 3, 1};
    for (size_t i = 0; i < 5; ++i) {
        auto [on, off] = edges[edges.size() - 5 + i];
        EXPECT_NEAR(double(off - on) / (6.0 * kMs), want[i], 0.02) << i;
    }
    // The "+" and its closing character gap are all that stand between Esc and the minute.
    EXPECT_LT(t.finishing_ns - t.esc_ns, 120 * kMs);
}

// An Esc that comes in the very tick that ends a group ends the sending: no group follows.
TEST(TimedTestEsc, InTheTickThatEndsAGroupStopsTheSending) {
    struct EscAtGroupEnd : User {
        bool pressed = false;
        uint64_t pressed_ns = 0;
        void idle(uint32_t ns) override {
            User::idle(ns);
            // The closing word gap of the first group has one tick left: Esc comes in it.
            bool text_begun = !tests.empty() && tests[0].text_ns != 0;
            if (!pressed && text_begun && morse_sender.sent_count == 5 && morse_sender.send_state == SEND_CLOSING_WORD_GAP &&
                morse_sender.word_gap_count == (settings.word_space - 1) * 6) {
                key(ESC);
                pressed = true;
                pressed_ns = now_ns();
            }
        }
    } user;
    trainer_fixture::bring_up(user);
    settings.auto_space = 0;
    user.script = reveal_then_end;
    ASSERT_EQ(run_timed_test(), TEST_END);
    user.settle();
    ASSERT_TRUE(user.pressed);
    ASSERT_EQ(user.tests.size(), 1u);
    // Between the Esc and the finishing minute only the five elements of "+" sound.
    int tones = 0;
    bool on = false;
    for (const pc::PortWrite& w : user.port_log) {
        if (w.port != 0x61 || w.t_ns < user.pressed_ns || w.t_ns > user.tests[0].finishing_ns) continue;
        if ((w.value & 3) == 3 && !on) ++tones;
        on = (w.value & 3) == 3;
    }
    EXPECT_EQ(tones, 5);
}

TEST_F(TimedTestRun, CountdownRunsOutAfterAMinute) {
    settings.speed = 1000;
    ASSERT_EQ(run(), TEST_FASTER);
    const TestSeen& t = user.tests[0];
    EXPECT_NEAR(double(t.done_ns - t.finishing_ns), 60.0 * kSecond, 0.1 * kSecond);
    ASSERT_EQ(t.countdown.size(), 60u);  // the window's own blanks, then 59 down to 1
    EXPECT_EQ(t.countdown[0].second, "  ");
    for (int s = 1; s < 60; ++s) {
        std::string want = std::to_string(60 - s);
        if (want.size() < 2) want += ' ';
        EXPECT_EQ(t.countdown[size_t(s)].second, want);
        EXPECT_NEAR(double(t.countdown[size_t(s)].first - t.finishing_ns), double(s) * kSecond, 0.05 * kSecond);
    }
    // The window is ready for the next test with its own text.
    EXPECT_EQ(status_window(user), std::string(21, ' '));
}

TEST_F(TimedTestRun, FinishingKeysGiveTheResults) {
    settings.speed = 1000;
    struct Case {
        std::vector<TimedKey> keys;
        int16_t result;
        bool ended;
    };
    for (const Case& c : {Case{{{ESC, 1000}, {TAB, 2000}}, TEST_FASTER, true}, Case{{{ESC, 1000}, {ESC, 2000}}, TEST_END, true},
                          Case{{{SHIFT_TAB, 1000}}, TEST_SAME, false}, Case{{{CTRL_TAB, 1000}}, TEST_SLOWER, false},
                          Case{{{ALT_F10, 1000}}, TEST_SLOWER, false}, Case{{{TAB, 1000}}, TEST_FASTER, false}}) {
        user.tests.clear();
        user.script = [&](int, const std::string&) {
            Script s;
            s.finishing = c.keys;
            return s;
        };
        EXPECT_EQ(run(), c.result);
        const TestSeen& t = user.tests.back();
        EXPECT_NEAR(double(t.done_ns - t.finishing_ns), double(c.keys.back().ms) * kMs, 20.0 * kMs);
        EXPECT_EQ(!t.ended.chars.empty(), c.ended);
        // After the first Esc the countdown stopped where it was.
        if (c.ended) {
            EXPECT_EQ(t.countdown.back().second, "59");
        }
        // Revealed at the end in every case.
        EXPECT_EQ(trainer_fixture::screen_text(2, 42, 5), t.text.substr(0, 5));
        EXPECT_EQ(editor.test_finishing, 0);
        EXPECT_EQ(editor.lag_tracking, 0);
    }
}

// What the right half shows before the preamble, once all is sent, and after the test.
TEST_F(TimedTestRun, MaskModes) {
    settings.speed = 200;
    settings.mask_length = 5;
    for (int16_t mode = 0; mode < 5; ++mode) {
        settings.mask_mode = mode;
        user.tests.clear();
        user.script = reveal_then_end;
        ASSERT_EQ(run(), TEST_END);
        const TestSeen& t = user.tests[0];
        const std::string& text = t.text;
        int row = editor.test_first_line - editor.top_line + 1;
        ASSERT_LT(row + int(text.size() / 30), screen.screen_rows - 1);
        std::string stars(text.size(), '*');
        EXPECT_EQ(sent_groups(t.before, row, text.size()), mode == 3 ? text : stars) << mode;
        std::string during = sent_groups(t.finishing, row, text.size());
        for (size_t k = 0; k < text.size(); ++k) {
            bool one_shot_gone = mode == 4 && k + 5 < text.size();
            char want = (mode == 0 || mode == 1 || one_shot_gone) ? '*' : text[k];
            uint8_t attr = (mode == 0 || one_shot_gone) ? 7 : 0x0F;
            ASSERT_EQ(during[k], want) << mode << " " << k;
            ASSERT_EQ(sent_attr(t.finishing, row, k), attr) << mode << " " << k;
        }
        EXPECT_EQ(sent_groups(screen_shot(user), row, text.size()), text) << mode;
        // Between the groups the gap columns stay blank.
        EXPECT_EQ(t.finishing.at(row, 47), ' ');
    }
}

TEST_F(TimedTestRun, RealCallSignsInTextLayout) {
    set_callsign_bank("DL1ABC\nW1AW\nJA1XYZ\n");
    settings.test_mode = 4;
    settings.mask_mode = 0;
    settings.speed = 300;
    user.script = reveal_then_end;
    ASSERT_EQ(run(), TEST_END);
    const TestSeen& t = user.tests[0];
    const std::string& text = t.text;
    ASSERT_EQ(text.size(), size_t(sent_text.sent_length));
    std::regex calls("((DL1ABC|W1AW|JA1XYZ|) )*(DL1ABC|W1AW|JA1XYZ|)");
    EXPECT_TRUE(std::regex_match(text, calls)) << text;
    // 36 characters a line from column 42; spaces are never masked.
    auto layout = [&](const ScreenShot& s) {
        std::string out;
        for (size_t k = 0; k < text.size(); ++k) out += s.at(2 + int(k / 36), int(42 + k % 36));
        return out;
    };
    std::string masked = text;
    for (char& ch : masked)
        if (ch != ' ') ch = '*';
    EXPECT_EQ(layout(t.before), masked);
    EXPECT_EQ(layout(t.finishing), masked);
    EXPECT_EQ(layout(screen_shot(user)), text);
    EXPECT_EQ(t.sent_at_finishing, int(text.size()) + 1);
    // Nothing typed: every sent character but the spaces counts as wrong.
    size_t letters = text.size() - size_t(std::count(text.begin(), text.end(), ' '));
    std::string result = "E" + std::to_string(letters) + "/" + std::to_string(letters);
    EXPECT_EQ(trainer_fixture::screen_text(0, 28, int16_t(result.size())), result);
    EXPECT_EQ(trainer_fixture::screen_text(1, 48, 4), "A---");
}

TEST_F(TimedTestRun, TooSmallDocumentSendsOnlyWhatFits) {
    line_store.document_lines = 4;  // the header on line 1, test lines 2 and 3
    settings.speed = 400;
    settings.mask_mode = 3;
    uint64_t t0 = user.now_ns();
    // The test fills the document: its finishing minute ends the series at once.
    ASSERT_EQ(run(), TEST_END);
    const TestSeen& t = user.tests[0];
    EXPECT_EQ(sent_text.sent_length, 60);
    EXPECT_EQ(t.text.size(), 60u);
    EXPECT_EQ(morse_sender.sent_count, 61);  // twelve groups of five, then "+"
    EXPECT_EQ(editor.last_line, 4);
    EXPECT_EQ(sent_groups(screen_shot(user), 2, 60), t.text);
    EXPECT_EQ(trainer_fixture::screen_text(4, 42, 36), std::string(36, ' '));
    EXPECT_LT(user.now_ns() - t0, 25 * kSecond);
    // The header line has the results all the same.
    EXPECT_EQ(trainer_fixture::screen_text(1, 54, 6), "E60/60");
}

TEST_F(TimedTestRun, TooSmallDocumentCutsCallSignsToTwoLines) {
    set_callsign_bank("DL1ABC\nW1AW\nJA1XYZ\n");
    settings.test_mode = 4;
    settings.speed = 400;
    settings.mask_mode = 3;
    line_store.document_lines = 4;
    ASSERT_EQ(run(), TEST_END);
    EXPECT_EQ(sent_text.sent_length, 72);  // 36 characters on each of the two lines
    EXPECT_EQ(std::strlen(sent_text.text), 72u);
    EXPECT_EQ(morse_sender.sent_count, 73);
    EXPECT_EQ(trainer_fixture::screen_text(2, 42, 36) + trainer_fixture::screen_text(3, 42, 36),
              std::string(sent_text.text, 72));
    EXPECT_EQ(trainer_fixture::screen_text(4, 42, 36), std::string(36, ' '));
}

// A test started with the document full opens no block: nothing is sent and nothing written.
TEST_F(TimedTestRun, FullDocumentWritesNothing) {
    settings.speed = 1000;
    settings.mask_mode = 3;
    user.script = [](int, const std::string&) {
        Script s;
        s.finishing = {{ESC, 100}, {TAB, 200}};
        return s;
    };
    line_store.document_lines = 4;
    ASSERT_EQ(run(), TEST_END);  // the test that filled it
    ScreenShot full = screen_shot(user);
    int16_t first = editor.test_first_line;
    user.tests.clear();
    uint64_t t0 = user.now_ns();
    EXPECT_EQ(run(), TEST_END);
    EXPECT_EQ(editor.test_first_line, first);
    EXPECT_EQ(screen_shot(user).chars, full.chars);
    EXPECT_EQ(screen_shot(user).attrs, full.attrs);
    EXPECT_TRUE(tones(t0, user.now_ns()).empty());
    EXPECT_TRUE(user.tests.empty());  // no sending window either
    EXPECT_LT(user.now_ns() - t0, 100 * kMs);
}

TEST_F(TimedTestRun, SeriesClimbsToTheTopAndEnds) {
    settings.speed = 990;
    run_test_series(run_timed_test);  // nobody presses a key: each countdown runs out
    ASSERT_EQ(user.tests.size(), 2u);
    EXPECT_EQ(settings.speed, 1000);
    // The two header lines, S990 and S1000.
    editor_flush_view();
    std::vector<std::string> speeds;
    for (int16_t n = 0; n <= editor.last_line; ++n) {
        line_store_get(line_store.xms_handle, editor.line_buffer, 80, uint32_t(n) * 80);
        if (editor.line_buffer[0] == 196) speeds.emplace_back(reinterpret_cast<char*>(editor.line_buffer) + 42, 5);
    }
    std::string bar(1, char(196));
    EXPECT_EQ(speeds, (std::vector<std::string>{"S990" + bar, "S1000"}));
}

TEST_F(TimedTestRun, SeriesSlowerStopsAtFifty) {
    settings.speed = 50;
    user.script = [](int test, const std::string&) {
        Script s;
        if (test == 0) s.finishing = {{CTRL_TAB, 500}};
        else s.finishing = {{ESC, 500}, {ESC, 600}};
        return s;
    };
    run_test_series(run_timed_test);
    ASSERT_EQ(user.tests.size(), 2u);
    EXPECT_EQ(settings.speed, 50);
}

// From the menu: F1, Enter on the first item; "F1:Menu" is dimmed while the series runs.
TEST_F(TimedTestRun, MenuStartsTheSeries) {
    settings.speed = 1000;
    user.script = [](int, const std::string&) {
        Script s;
        s.finishing = {{ESC, 500}, {ESC, 600}, {F1, 700}, {F10, 800}};
        return s;
    };
    user.key(F1);
    user.key(ENTER);
    EXPECT_EQ(main_loop(), 0);
    ASSERT_EQ(user.tests.size(), 1u);
    int status = screen.screen_rows - 1;
    EXPECT_EQ(user.tests[0].menu_key_attr, 0x07);
    EXPECT_EQ(trainer_fixture::screen_attr(int16_t(status), 4), 0x70);
    EXPECT_EQ(trainer_fixture::screen_text(int16_t(status), 4, 7), "F1:Menu");
    EXPECT_EQ(settings.speed, 1000);
}
