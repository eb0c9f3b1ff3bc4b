// High Speed Morse practice on the test machine, heard from the speaker: the word repeated
// with its pause, typing it back, the live keys and their limits, chars/3words, the automatic
// modes, call signs, leaving, and entering from the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc/audio/device_output.h"
#include "src/morse/morse_sender.h"
#include "src/screen/screen.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/result_codes.h"
#include "src/shared/settings.h"
#include "src/startup/main_screen.h"
#include "src/startup/menu.h"
#include "src/training/high_speed_morse.h"
#include "tests/training/bank_fixture.h"
#include "tests/training/hsm_listener.h"
#include "tests/support/trainer_fixture.h"

using namespace hsm_listener;
using trainer_fixture::screen_attr;
using trainer_fixture::screen_text;

namespace {

// The copy typed back: the word in lower case (the trainer folds it).
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

TEST(HighSpeedMorse, WordRepeatedWithPauseTypedBackAndLeft) {
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_word_length = 5;  // set by an earlier practice; reset after the first word
    std::string shown_before, shown_after, first_shown, row4, row5;
    uint8_t row4_attr = 0, row5_attr = 0;
    int cursor_row = 0, cursor_col = 0;
    m.at_pause(0, [&] { shown_before = info_row(3); });
    m.at_pause(1, [&] {
        shown_after = info_row(3);
        m.press({PGUP, PGUP, ENTER});
    });
    m.at_pause(2, [&] {
        first_shown = info_row(4);
        std::string word = m.sendings().at(1).text;
        m.type(lower(word.substr(0, 2)) + "x");
        m.press({BACKSPACE});
        m.type(lower(word.substr(2)) + "yz");  // beyond the word length: refused
    });
    m.at_pause(3, [&] { m.press({ENTER}); });
    m.at_pause(4, [&] {
        row4 = info_row(4);
        row5 = info_row(5);
        row4_attr = info_attr(4, 1);
        row5_attr = info_attr(5, 1);
        cursor_position(cursor_row, cursor_col);
        m.press({ESC});
    });
    screen_put_text(10, 50, "under the window", 0x07);
    cursor_set(3, 12);
    run_high_speed_morse();
    int end_row = 0, end_col = 0;
    cursor_position(end_row, end_col);

    auto s = m.sendings();
    ASSERT_EQ(s.size(), 4u);
    for (const Sending& x : s) EXPECT_EQ(x.cpm, 1000);
    EXPECT_EQ(s[0].text.size(), 5u);
    EXPECT_EQ(shown_before, "chars/word   5          ");
    EXPECT_EQ(shown_after, "chars/word   1          ");
    EXPECT_EQ(first_shown, s[0].text + std::string(19, ' '));
    // After Enter the words have the length PgUp set; each is sent until the next Enter.
    EXPECT_EQ(s[1].text.size(), 3u);
    EXPECT_EQ(s[2].text, s[1].text);
    EXPECT_EQ(s[3].text.size(), 3u);
    // The closing character gap, the tick that reports the end, then hsm_speed + 1 ticks of
    // pause: 1020 ticks of silence between two sendings.
    double tick = double(m.tones[0].off_ns - m.tones[0].on_ns) / std::round(double(m.tones[0].off_ns - m.tones[0].on_ns) / m.tones[0].tick_ns);
    EXPECT_NEAR(double(s[2].start_ns - s[1].end_ns) / tick, 1020, 2);
    // The word above the copy, the cursor back at the start of the input.
    EXPECT_EQ(row4, s[1].text + std::string(21, ' '));
    EXPECT_EQ(row5, s[1].text + std::string(21, ' '));
    EXPECT_EQ(row4_attr, 0x70);
    EXPECT_EQ(row5_attr, 0x07);
    EXPECT_EQ(cursor_row, 4 + 5);
    EXPECT_EQ(cursor_col, 47 + 1);
    // Left: the tone off, the screen under the windows back, the sender idle.
    EXPECT_FALSE(m.keyed());
    EXPECT_EQ(screen_text(10, 50, 16), "under the window");
    EXPECT_EQ(morse_sender.send_state, SEND_FETCH);
    EXPECT_EQ(morse_sender.text_position, 0);
    EXPECT_EQ(end_row, 3);
    EXPECT_EQ(end_col, 12);
}

TEST(HighSpeedMorse, InfoWindowValuesAndTone) {
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_speed = 1230;
    settings.hsm_tone_hz = 800;
    std::string rows[4];
    uint8_t value_attr = 0;
    m.at_pause(1, [&] {
        for (int r = 1; r <= 3; ++r) rows[r] = info_row(r);
        value_attr = info_attr(1, 14);
        m.press({ESC});
    });
    run_high_speed_morse();
    EXPECT_EQ(rows[1], "Speed        1230  paris");
    EXPECT_EQ(rows[2], "Tone         800   Hz   ");
    EXPECT_EQ(rows[3], "chars/word   1          ");
    EXPECT_EQ(value_attr, 0x70);
    EXPECT_EQ(m.sendings().at(0).cpm, 1230);
    // 800 Hz on the speaker: divisor 1491 into counter 2.
    bool divisor = false;
    for (size_t i = 0; i + 2 < m.port_log.size(); ++i)
        if (m.port_log[i].port == 0x43 && m.port_log[i].value == 0xB6 && m.port_log[i + 1].value == 0xD3 &&
            m.port_log[i + 2].value == 0x05)
            divisor = true;
    EXPECT_TRUE(divisor);
}

struct LimitCase {
    const char* name;
    int16_t speed, tone, length;
    std::vector<uint16_t> keys;
    int16_t want_speed, want_tone, want_length;
};

class HighSpeedMorseLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HighSpeedMorseLimits, KeysStopAtTheLimits) {
    const LimitCase& c = GetParam();
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_speed = c.speed;
    settings.hsm_tone_hz = c.tone;
    std::string row1;
    m.at_pause(0, [&] {
        for (int i = 1; i < c.length; ++i) m.press({PGUP});
        for (uint16_t k : c.keys) m.press({k});
    });
    m.at_pause(2, [&] { row1 = info_row(1); m.press({ESC}); });
    run_high_speed_morse();
    EXPECT_EQ(settings.hsm_speed, c.want_speed);
    EXPECT_EQ(settings.hsm_tone_hz, c.want_tone);
    EXPECT_EQ(settings.hsm_word_length, c.want_length);
    // The second sending is heard at the speed the keys left.
    EXPECT_EQ(m.sendings().at(1).cpm, c.want_speed);
    EXPECT_EQ(std::stoi(row1.substr(13, 4)), c.want_speed);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HighSpeedMorseLimits,
    ::testing::Values(LimitCase{"UpTo2000", 1990, 800, 1, {UP, UP, UP}, 2000, 800, 1},
                      LimitCase{"DownTo50", 60, 800, 1, {DOWN, DOWN}, 50, 800, 1},
                      LimitCase{"RightTo9999", 1000, 9990, 1, {RIGHT, RIGHT}, 1000, 9999, 1},
                      LimitCase{"LeftTo10", 1000, 20, 1, {LEFT, LEFT}, 1000, 10, 1},
                      LimitCase{"PgUpTo24", 1000, 800, 24, {PGUP}, 1000, 800, 24},
                      LimitCase{"PgDnTo1", 1000, 800, 2, {PGDN, PGDN}, 1000, 800, 1},
                      LimitCase{"DownUp", 1000, 800, 3, {DOWN, DOWN, UP, PGDN}, 990, 800, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HighSpeedMorse, SpeedAndToneHeardAtTheTopLimits) {
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_speed = 2000;
    settings.hsm_tone_hz = 9999;
    m.at_pause(0, [&] { m.press({PGUP, PGUP, PGUP}); });
    m.at_pause(3, [&] { m.press({ESC}); });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[2].cpm, 2000);
    EXPECT_EQ(s[2].text.find('#'), std::string::npos) << s[2].text;
    bool divisor = false;  // 9999 Hz: divisor 119
    for (size_t i = 0; i + 2 < m.port_log.size(); ++i)
        if (m.port_log[i].port == 0x43 && m.port_log[i + 1].value == 119 && m.port_log[i + 2].value == 0) divisor = true;
    EXPECT_TRUE(divisor);
}

// The pause after a word is the longest quiet of any sending, longest at the lowest speed; the
// sound device must not rest in it, or every word opens the stream again.
TEST(HighSpeedMorse, AtTheLowestSpeedThePauseEndsBeforeTheSoundDeviceRests) {
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_speed = 50;
    m.at_pause(2, [&] { m.press({ESC}); });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[1].cpm, 50);
    uint64_t quiet = s[1].start_ns - s[0].end_ns;
    EXPECT_GT(quiet, 1300000000u);
    EXPECT_LT(quiet, pc::audio::DeviceOutput::kRestAfterNs);
}

TEST(HighSpeedMorse, TypingStopsAtTheWordLengthAndRubsOut) {
    Listener m;
    trainer_fixture::bring_up(m);
    std::string row5[4];
    int col[3] = {};
    int row = 0;
    m.at_pause(0, [&] { m.press({PGUP, PGUP}); m.type("abcde"); });  // length 3: D and E are refused
    m.at_pause(1, [&] {
        row5[0] = info_row(5);
        cursor_position(row, col[0]);
        m.press({BACKSPACE, BACKSPACE});
    });
    m.at_pause(2, [&] {
        row5[1] = info_row(5);
        cursor_position(row, col[1]);
        m.type("x");
    });
    m.at_pause(3, [&] {
        row5[2] = info_row(5);
        cursor_position(row, col[2]);
        m.press({ENTER});
    });
    m.at_pause(4, [&] { row5[3] = info_row(5); m.press({ESC}); });
    run_high_speed_morse();
    EXPECT_EQ(row5[0], "ABC                     ");
    EXPECT_EQ(col[0], 48 + 3);
    EXPECT_EQ(row5[1], "A                       ");
    EXPECT_EQ(col[1], 48 + 1);
    EXPECT_EQ(row5[2], "AX                      ");
    EXPECT_EQ(col[2], 48 + 2);
    EXPECT_EQ(row5[3], "AX                      ");  // Enter cuts the copy at the word length
}

TEST(HighSpeedMorse, ThreeWordsGroupsCursorAndShift) {
    Listener m;
    trainer_fixture::bring_up(m);
    std::string label, row5;
    uint8_t label_attr = 0;
    int row = 0, col5 = 0, col6 = 0;
    m.at_pause(0, [&] { m.press({PGUP, PGUP, PGUP, ALT_W}); });  // length 4, then Alt+W
    m.at_pause(1, [&] {
        label = info_row(3);
        label_attr = info_attr(3, 1);
        m.press({PGUP, ALT_R});  // both refused in chars/3words
        m.type("abcd");
    });
    m.at_pause(2, [&] { m.type("e"); });
    m.at_pause(3, [&] {
        cursor_position(row, col5);
        m.type("f");
    });
    m.at_pause(4, [&] {
        cursor_position(row, col6);
        row5 = info_row(5);
        m.press({ENTER});
    });
    m.at_pause(5, [&] { m.press({ESC}); });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(label, "chars/3words 15         ");
    EXPECT_EQ(label_attr, 0x07);
    EXPECT_EQ(high_speed_morse.auto_mode, 0);
    const std::string& w = s[1].text;
    ASSERT_EQ(w.size(), 17u) << w;
    EXPECT_EQ(w[5], ' ');
    EXPECT_EQ(w[11], ' ');
    EXPECT_EQ(s[2].text, w);
    EXPECT_EQ(s[3].text, w);
    EXPECT_EQ(col5, 48 + 6);  // the 5th character moves the cursor past the blank
    EXPECT_EQ(col6, 48 + 7);
    EXPECT_EQ(row5, "ABCDE F                 ");
    // After Enter the groups move up by one and a new third group follows.
    EXPECT_EQ(s[4].text.substr(0, 11), w.substr(6));
    EXPECT_NE(s[4].text.substr(12), w.substr(12));
    // Esc left chars/3words and the practice: the length from before chars/3words is back.
    EXPECT_EQ(settings.hsm_word_length, 4);
}

// Alt+Q and Alt+A: each word 39 times, the speed stepping by 20 between 240 and 1000.
struct ClimbCase {
    const char* name;
    uint16_t key;
    int first, step;
};

class HighSpeedMorseClimb : public ::testing::TestWithParam<ClimbCase> {};

TEST_P(HighSpeedMorseClimb, SpeedStepsThenNewWordAndEscRestores) {
    const ClimbCase& c = GetParam();
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_speed = 700;
    uint8_t help_during = 0, help_after = 0;
    std::string row4_first, row5_typed;
    m.at_pause(0, [&] { m.press({PGUP, PGUP}); });
    m.at_pause(1, [&] { m.press({c.key}); });
    m.at_pause(2, [&] {
        help_during = help_attr(4, 1);
        row4_first = info_row(4);
        m.press({PGUP, 'Q', ENTER});  // ignored in the automatic modes
    });
    m.at_pause(3, [&] { row5_typed = info_row(5); });
    m.at_pause(1 + 39 + 2, [&] { m.press({ESC}); });
    m.at_pause(1 + 39 + 3, [&] {
        help_after = help_attr(4, 1);
        m.press({ESC});
    });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_EQ(s.size(), 43u);
    for (int i = 0; i < 39; ++i) {
        EXPECT_EQ(s[size_t(1 + i)].cpm, c.first + c.step * i) << i;
        EXPECT_EQ(s[size_t(1 + i)].text, s[1].text) << i;
    }
    EXPECT_EQ(s[40].cpm, c.first);
    EXPECT_EQ(s[41].cpm, c.first + c.step);
    EXPECT_EQ(s[40].text.size(), 3u);
    EXPECT_EQ(s[1].text.size(), 3u);
    EXPECT_EQ(row4_first, s[1].text + std::string(21, ' '));
    EXPECT_EQ(help_during, 0x07);
    EXPECT_EQ(help_after, 0x70);
    EXPECT_EQ(row5_typed, std::string(24, ' '));
    // Esc brought back the speed from before the mode.
    EXPECT_EQ(s[42].cpm, 700);
    EXPECT_EQ(settings.hsm_speed, 700);
    EXPECT_EQ(settings.hsm_word_length, 3);
}

INSTANTIATE_TEST_SUITE_P(Modes, HighSpeedMorseClimb,
                         ::testing::Values(ClimbCase{"AltQRises", ALT_Q, 240, 20},
                                           ClimbCase{"AltAFalls", ALT_A, 1000, -20}),
                         [](const auto& info) { return std::string(info.param.name); });


// Alt+Z, Alt+V, Alt+R, Alt+F: the words of a mode, each repeated, at the mode's speeds; the
// random-length modes draw each word's length from 1 to the length set before the mode.
struct ModeCase {
    const char* name;
    uint16_t key;
    int repeats;      // sendings of one word
    int first, step;  // speed of the first sending and its step; step 0: hsm_speed kept
    bool random_length;
    int words;        // words listened to
};

class HighSpeedMorseModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(HighSpeedMorseModes, WordsRepeatedAtTheModesSpeeds) {
    const ModeCase& c = GetParam();
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_speed = 800;
    uint8_t help4 = 0, help5 = 0;
    std::vector<std::string> row3;  // the length shown after each sending
    std::vector<int> cursor_rows;
    m.at_pause(0, [&] { m.press({PGUP, PGUP, PGUP, PGUP, PGUP}); });  // length 6
    m.at_pause(1, [&] { m.press({c.key}); });
    m.at_pause(2, [&] {
        help4 = help_attr(4, 1);
        help5 = help_attr(5, 1);
    });
    const int sendings = 1 + c.repeats * c.words;
    for (int n = 2; n <= sendings; ++n)
        m.at_pause(n, [&] {
            row3.push_back(info_row(3));
            int row = 0, col = 0;
            cursor_position(row, col);
            cursor_rows.push_back(row);
        });
    m.at_pause(sendings, [&] { m.press({ESC}); });
    m.at_pause(sendings + 1, [&] { m.press({ESC}); });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_EQ(s.size(), size_t(sendings + 1));
    EXPECT_EQ(help4, c.random_length ? 0x70 : 0x07);
    EXPECT_EQ(help5, c.random_length ? 0x07 : 0x70);
    std::vector<std::string> words;
    for (int w = 0; w < c.words; ++w) {
        const Sending& first = s[size_t(1 + w * c.repeats)];
        words.push_back(first.text);
        if (c.random_length) {
            EXPECT_GE(first.text.size(), 1u);
            EXPECT_LE(first.text.size(), 6u);
        } else {
            EXPECT_EQ(first.text.size(), 6u);
        }
        for (int r = 0; r < c.repeats; ++r) {
            const Sending& x = s[size_t(1 + w * c.repeats + r)];
            EXPECT_EQ(x.text, first.text) << w << " " << r;
            EXPECT_EQ(x.cpm, c.step ? c.first + c.step * r : 800) << w << " " << r;
        }
        // Row 3 shows the length of the word that follows.
        if (w + 1 < c.words) {
            EXPECT_EQ(std::stoi(row3[size_t((w + 1) * c.repeats - 1)].substr(13, 2)),
                      int(s[size_t(1 + (w + 1) * c.repeats)].text.size()));
        }
    }
    EXPECT_NE(words[0], words[1]);
    // A new random-length word sends the hardware cursor to the top-left corner.
    EXPECT_EQ(cursor_rows[size_t(c.repeats - 1)], c.random_length ? 0 : 4 + 5);
    // Esc: the speed and the length from before the mode.
    EXPECT_EQ(s.back().cpm, 800);
    EXPECT_EQ(settings.hsm_word_length, 6);
    EXPECT_EQ(settings.hsm_speed, 800);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HighSpeedMorseModes,
    ::testing::Values(ModeCase{"AltZRepeatsTenTimes", ALT_Z, 10, 0, 0, false, 3},
                      ModeCase{"AltVRandomLengthTenTimes", ALT_V, 10, 0, 0, true, 4},
                      ModeCase{"AltRRandomLengthRising", ALT_R, 39, 240, 20, true, 2},
                      ModeCase{"AltFRandomLengthFalling", ALT_F, 39, 1000, -20, true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HighSpeedMorse, SpeedKeysInARisingModeMoveItsSteps) {
    Listener m;
    trainer_fixture::bring_up(m);
    m.at_pause(1, [&] { m.press({ALT_Q}); });
    m.at_pause(3, [&] { m.press({UP, UP, UP}); });  // 280 next: 310
    m.at_pause(5, [&] { m.press({ESC}); });
    m.at_pause(6, [&] { m.press({ESC}); });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[1].cpm, 240);
    EXPECT_EQ(s[2].cpm, 260);
    EXPECT_EQ(s[3].cpm, 310);
    EXPECT_EQ(s[4].cpm, 330);
    EXPECT_EQ(s[5].cpm, 1000);
}

TEST(HighSpeedMorse, EnterWhileSendingReplacesTheWordAtOnce) {
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_speed = 300;
    std::string shown;
    m.at_pause(0, [&] { m.press({PGUP, PGUP, PGUP, PGUP, PGUP, PGUP, PGUP, ENTER}); });  // length 8
    // The first element of the fourth character of the second sending has sounded.
    m.when([&] { auto s = m.sendings(); return s.size() == 3 && s[2].text.size() == 4; },
           [&] { m.press({ENTER}); });
    m.at_pause(4, [&] {
        shown = info_row(4);
        m.press({ESC});
    });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_EQ(s.size(), 4u);
    const std::string& old_word = s[1].text;
    ASSERT_EQ(old_word.size(), 8u);
    EXPECT_EQ(shown, old_word + std::string(16, ' '));
    // The sending goes on at its position in the new word; the next plays it from the start.
    EXPECT_EQ(s[2].text.substr(0, 4), old_word.substr(0, 4));
    EXPECT_EQ(s[2].text.substr(4), s[3].text.substr(4));
    EXPECT_NE(s[3].text, old_word);
    EXPECT_EQ(s[3].text.size(), 8u);
}

TEST(HighSpeedMorse, CallSignsInRufzRealAndTwentyFourTyped) {
    Listener m;
    trainer_fixture::bring_up(m);
    set_callsign_bank("DL1ABC/P\nW1AW\nK9XYZ\nVK2ABCDEFGHIJKLMNOPQRSTUVWX");
    settings.test_mode = 4;
    std::string row3, row4, row5;
    m.at_pause(1, [&] {
        row3 = info_row(3);
        m.type("abcdefghijklmnopqrstuvwxyz");  // 26 keys: the last two refused
        m.press({ENTER});
    });
    m.at_pause(2, [&] {
        row4 = info_row(4);
        row5 = info_row(5);
    });
    m.at_pause(3, [&] { m.press({ESC}); });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_EQ(s.size(), 3u);
    const std::vector<std::string> calls = {"DL1ABC/P", "W1AW", "K9XYZ", "VK2ABCDEFGHIJKLMNOPQRST"};
    EXPECT_NE(std::find(calls.begin(), calls.end(), s[0].text), calls.end()) << s[0].text;
    EXPECT_NE(std::find(calls.begin(), calls.end(), s[2].text), calls.end()) << s[2].text;
    EXPECT_EQ(row3, "chars/word   24         ");
    EXPECT_EQ(row4, s[0].text + std::string(24 - s[0].text.size(), ' '));
    EXPECT_EQ(row5, "ABCDEFGHIJKLMNOPQRSTUVWX");
}

// A practice is no test: the characters it sends do not run into the document limit, however
// many it sends and wherever the last test stands.
TEST(HighSpeedMorse, LongPracticeAfterATestAtTheDocumentEnd) {
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_speed = 2000;
    editor.test_first_line = int16_t(line_store.document_lines - 2);
    morse_sender.sent_count = 300;  // left by the last test
    m.at_pause(0, [&] {
        for (int i = 0; i < 23; ++i) m.press({PGUP});
        m.press({ENTER});
    });
    m.at_pause(8, [&] { m.press({ESC}); });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0].text.size(), 1u);
    for (size_t i = 1; i < s.size(); ++i) EXPECT_EQ(s[i].text.size(), 24u) << i;
}

TEST(HighSpeedMorse, FromTheMenuAndValuesKeptForTheNextPractice) {
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_word_length = 5;
    for (int i = 1; i < 14; ++i) m.press({DOWN});
    m.press({ENTER});  // " High Speed Morse          "
    m.at_pause(1, [&] { m.press({UP, RIGHT, ESC, ESC}); });  // the second Esc closes the menu
    EXPECT_EQ(run_menu(), MENU_NONE);
    EXPECT_EQ(m.sendings().size(), 1u);
    EXPECT_EQ(m.sendings()[0].text.size(), 5u);
    EXPECT_EQ(settings.hsm_speed, 1010);
    EXPECT_EQ(settings.hsm_tone_hz, 810);
    EXPECT_EQ(settings.hsm_word_length, 1);
    EXPECT_FALSE(m.keyed());
    m.advance(2000000000);  // back to editing for a while
    m.at_pause(2, [&] { m.press({ESC}); });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].cpm, 1010);
    EXPECT_EQ(s[1].text.size(), 1u);
}

TEST(HighSpeedMorse, ThreeWordsInARepeatingMode) {
    Listener m;
    trainer_fixture::bring_up(m);
    settings.hsm_speed = 1500;
    std::string label_after_mode;
    m.at_pause(0, [&] { m.press({PGUP, ALT_W}); });  // length 2 kept for afterwards
    m.at_pause(1, [&] { m.press({ALT_Z}); });
    m.at_pause(21, [&] { m.press({ESC}); });  // back to manual, still in chars/3words
    m.at_pause(22, [&] {
        label_after_mode = info_row(3);
        m.press({ESC});
    });
    run_high_speed_morse();
    auto s = m.sendings();
    ASSERT_EQ(s.size(), 22u);
    // Ten sendings of three new groups, then the groups move up by one.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(s[size_t(i)].text, s[1].text) << i;
    ASSERT_EQ(s[1].text.size(), 17u);
    EXPECT_NE(s[1].text, s[0].text);
    EXPECT_EQ(s[11].text.substr(0, 11), s[1].text.substr(6));
    // The tenth sending drew the next word, Esc one more: the third group of the second word
    // now comes first.
    EXPECT_EQ(s[21].text.substr(0, 5), s[11].text.substr(12));
    EXPECT_EQ(label_after_mode, "chars/3words 15         ");
    EXPECT_EQ(settings.hsm_word_length, 2);
    EXPECT_EQ(settings.hsm_speed, 1500);
}

}  // namespace
