// Test text: the generator's exact sequence and ranges, the unit budget, the repeat rule,
// call signs from the bank and reading the groups back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "pc/test/test_machine.h"
#include "src/morse/morse_table.h"
#include "src/startup/program_state.h"
#include "src/shared/settings.h"
#include "src/training/random.h"
#include "src/shared/sent_text.h"
#include "src/training/test_text.h"
#include "tests/support/trainer_fixture.h"
#include "tests/training/bank_fixture.h"

namespace {

// Each TEST_F gets a new machine, brought up before its body runs. The tests set only the settings
// they depend on and leave them changed. The Random tests use plain TEST, since the generator
// needs a machine only where the seed comes from the clock.
class TestText : public testing::Test {
protected:
    void SetUp() override { trainer_fixture::bring_up(m, false); }
    pc::TestMachine m;
};

// For letter and figure groups sent_length is the index of the last character, hence the + 1. For
// call signs it is the length itself, so those tests read sent_text.text up to its NUL instead.
std::string group_text() { return std::string(sent_text.text, size_t(sent_text.sent_length + 1)); }

// Units of a text as the budget counts them: each character with its gap, each group a word gap.
int budget_of(const std::string& text, size_t groups) {
    int total = 0;
    for (char c : text) total += morse_units(uint8_t(c)) + settings.char_space;
    // The last character of a group has already paid char_space, so the word gap adds only the
    // difference.
    return total + int(groups) * (settings.word_space - settings.char_space);
}

bool three_in_a_row(const std::string& s) {
    for (size_t i = 2; i < s.size(); ++i)
        if (s[i] == s[i - 1] && s[i] == s[i - 2]) return true;
    return false;
}

// Splits at each single space: two spaces in a row or one at the end give an empty word, and an
// empty text gives one empty word. After the last space sp is npos, and substr then stops at the
// end of the string.
std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::string s(text);
    size_t start = 0;
    for (;;) {
        size_t sp = s.find(' ', start);
        out.push_back(s.substr(start, sp - start));
        if (sp == std::string::npos) return out;
        start = sp + 1;
    }
}

}  // namespace

TEST(Random, SequenceAndSeedRules) {
    random_generator.state = 1;
    std::vector<int16_t> got;
    for (int i = 0; i < 5; ++i) got.push_back(random_draw());
    EXPECT_EQ(got, (std::vector<int16_t>{41, 18467, 6334, 26500, 19169}));

    pc::TestMachine m;
    // The machine has to be installed before seed_random, which takes its seed from that machine's
    // calendar time.
    trainer_fixture::install(m);
    m.start_calendar_time = 0x12340001;  // low 16 bits 1: the seed becomes 2
    seed_random();
    EXPECT_EQ(random_generator.state, 2u);
    m.start_calendar_time = 0x1234ABCD;
    seed_random();
    EXPECT_EQ(random_generator.state, 0xABCDu);
}

TEST(Random, RangesAndTheirEnds) {
    random_generator.state = 12345;
    bool saw_99 = false;
    for (int i = 0; i < 200000; ++i) {
        uint32_t before = random_generator.state;
        int16_t r = random_draw();
        // Putting the state back makes random_in_range use the very draw just seen in r, so its
        // result can be checked against r.
        random_generator.state = before;
        int16_t v = random_in_range(0, 99);
        // The bound fits r * 100 / 32768: 32440 gives 98.999, cut to 98, and 32441 gives 99.002,
        // cut to 99.
        EXPECT_EQ(v == 99, r >= 32441) << r;
        saw_99 |= v == 99;
        int16_t w = random_in_range(1, 100);
        ASSERT_GE(w, 1);
        ASSERT_LE(w, 100);
    }
    EXPECT_TRUE(saw_99);
}

TEST(Random, UptoReachesTheEndOfALargeRange) {
    random_generator.state = 7;
    int32_t high = 0;
    for (int i = 0; i < 100000; ++i) {
        int32_t v = random_upto(200000);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 200000);
        high = std::max(high, v);
    }
    // There are only 32768 draws for 200001 values, so results lie about 6 apart and the top is
    // seldom hit exactly. The largest product, 200000 * 32767, is about 6.5 thousand million,
    // beyond 32 bits.
    EXPECT_GT(high, 199000);  // a 32-bit product would have wrapped long before
    // Only the largest draw gives n itself.
    random_generator.state = 0;
    for (int i = 0; i < 70000; ++i) {
        uint32_t before = random_generator.state;
        int16_t r = random_draw();
        random_generator.state = before;
        EXPECT_EQ(random_upto(200000) == 200000, r == 32767);
    }
}

// The budget is ten units per speed step, 500 at speed 50. Groups are added whole: with the last
// one the text reaches the budget, without it the text stays below.
TEST_F(TestText, BudgetEndsWithTheGroupThatReachesIt) {
    for (int16_t speed : {50, 200, 1000}) {
        settings.speed = speed;
        generate_test_text();
        std::string text = group_text();
        ASSERT_EQ(text.size() % 5, 0u);
        size_t groups = text.size() / 5;
        EXPECT_GE(budget_of(text, groups), speed * 10);
        EXPECT_LT(budget_of(text.substr(0, text.size() - 5), groups - 1), speed * 10);
        EXPECT_EQ(sent_text.send_position, 0);
        for (char c : text) EXPECT_TRUE(c >= 'A' && c <= 'Z') << c;
    }
}

// Both texts fill the same budget of 4000 units, but figures have five elements each and cost more
// than most letters, so fewer of them fit.
TEST_F(TestText, FiguresGiveFewerGroupsThanLetters) {
    settings.speed = 400;
    generate_test_text();
    int16_t letters = sent_text.sent_length;
    settings.test_mode = 1;
    generate_test_text();
    EXPECT_LT(sent_text.sent_length, letters);
    for (char c : group_text()) EXPECT_TRUE(c >= '0' && c <= '9') << c;
}

TEST_F(TestText, NoCharacterThreeTimesInARowAndEachKindKeepsItsPool) {
    const std::string pools[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789",
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/?,.=",
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/"};
    settings.speed = 1000;
    for (int16_t mode = 0; mode < 4; ++mode) {
        settings.test_mode = mode;
        std::set<char> seen;
        bool pairs = false;
        for (int run = 0; run < 20; ++run) {
            m.start_calendar_time += 1;  // a fresh seed for each test
            generate_test_text();
            // The groups are stored without spaces between them, so the repeat rule is checked
            // across group borders too.
            std::string text = group_text();
            EXPECT_FALSE(three_in_a_row(text)) << mode << " " << text;
            for (size_t i = 1; i < text.size(); ++i) pairs |= text[i] == text[i - 1];
            seen.insert(text.begin(), text.end());
        }
        // Two equal characters in a row must still occur, so the rule may not simply forbid every
        // repeat.
        EXPECT_TRUE(pairs);
        // Equal sets mean that nothing outside the pool was sent and that each character of it
        // turned up at least once in the 20 texts.
        EXPECT_EQ(seen, std::set<char>(pools[mode].begin(), pools[mode].end())) << mode;
    }
}

TEST_F(TestText, EveryTestStartsFromTheClock) {
    generate_test_text();
    std::string first = group_text();
    generate_test_text();
    EXPECT_EQ(group_text(), first);  // the same second gives the same text
    m.start_calendar_time += 1;
    generate_test_text();
    EXPECT_NE(group_text(), first);
}

TEST_F(TestText, NextGroupReadsTheGroupsInTurn) {
    // Group g is five times the letter g % 26, so group 25 is ZZZZZ and group 26 is AAAAA again.
    // The 300 characters make 60 groups, with 299 as the last index.
    for (int i = 0; i < 300; ++i) sent_text.text[i] = char('A' + (i / 5) % 26);
    sent_text.sent_length = 299;
    sent_text.send_position = 0;
    char group[6];
    for (int g = 0; g < 59; ++g) {
        ASSERT_EQ(next_group(group), 0) << g;
        EXPECT_EQ(std::string(group), std::string(5, char('A' + g % 26)));
    }
    // The last group is still copied out, here HHHHH as 59 % 26 is 7. The -1 says that it was the
    // last, and the position goes back to 0 for the next reading.
    EXPECT_EQ(next_group(group), -1);
    EXPECT_EQ(std::string(group), std::string(5, char('A' + 59 % 26)));
    EXPECT_EQ(sent_text.send_position, 0);
}

TEST_F(TestText, CallSignsComeFromTheBankSeparatedBySpaces) {
    set_callsign_bank("DL1ABC\nW1AW\nJA1XYZ\nA23456789012345678901234567890\nVK2/G4ABC");
    settings.test_mode = 4;
    std::set<std::string> seen;
    for (int run = 0; run < 10; ++run) {
        m.start_calendar_time += 1;
        generate_test_text();
        // Unlike with groups, sent_length here counts the characters.
        ASSERT_EQ(size_t(sent_text.sent_length), std::strlen(sent_text.text));
        auto calls = words(sent_text.text);
        std::string counted;
        for (auto& c : calls) counted += c;
        EXPECT_GE(budget_of(counted, calls.size()), settings.speed * 10);
        for (auto& c : calls) seen.insert(c);
    }
    // Every line can be drawn, the first and the last (with no line feed after it); long ones cut.
    EXPECT_EQ(seen, (std::set<std::string>{"DL1ABC", "W1AW", "JA1XYZ", "A2345678901234567890123", "VK2/G4ABC"}));
}

// A line feed at the end of the bank leaves an empty line after it, which can be drawn like the
// others.
TEST_F(TestText, DrawsPastTheLastLineFeedGiveEmptyCallSigns) {
    set_callsign_bank("DL1ABC\nW1AW\n");
    settings.test_mode = 4;
    char call[25];
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        make_word(call, 3);
        seen.insert(call);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"", "DL1ABC", "W1AW"}));
}

TEST_F(TestText, CallSignsFromTheWholeOfALargeBank) {
    std::ostringstream bank;
    for (int i = 0; i < 20000; ++i) bank << "K" << 100000 + i << "\n";  // 8 bytes a line
    std::string text = bank.str();
    // The size matters: an offset kept in 16 bits would end at byte 65535 and never reach the last
    // tenth of the bank, which begins at byte 144000.
    ASSERT_EQ(text.size(), 160000u);
    set_callsign_bank(text);
    settings.test_mode = 4;
    char call[25];
    int last_part = 0, first_part = 0;
    for (int i = 0; i < 3000; ++i) {
        make_word(call, 3);
        ASSERT_EQ(std::strlen(call), 7u) << call;
        int n = std::atoi(call + 1) - 100000;
        last_part += n >= 18000;
        first_part += n < 2000;
    }
    // An even choice puts about 300 of the 3000 draws in each tenth, so half of that leaves room
    // for chance.
    EXPECT_GT(last_part, 150);
    EXPECT_GT(first_part, 150);
}

TEST_F(TestText, AnEmptyBankGivesSpacesOnly) {
    set_callsign_bank("");
    settings.test_mode = 4;
    settings.speed = 100;
    generate_test_text();
    // One space for every word_space - char_space = 4 units of the 1000-unit budget.
    EXPECT_EQ(std::string(sent_text.text), std::string(249, ' '));
    EXPECT_EQ(sent_text.sent_length, 249);
    // With both gaps equal an empty call sign costs 5 - 5 = 0 units, so the total never moves
    // towards the budget.
    settings.word_space = settings.char_space = 5;
    generate_test_text();
    EXPECT_EQ(sent_text.sent_length, 3000);  // only the cap ends it
    EXPECT_EQ(std::string(sent_text.text), std::string(3000, ' '));
}

TEST_F(TestText, PracticeWords) {
    char w[25] = {};
    settings.hsm_word_length = 4;
    make_word(w, 0);
    EXPECT_EQ(std::strlen(w), 4u);
    // Kind 2 fills the buffer with three groups of five, 5 + 1 + 5 + 1 + 5 = 17 characters;
    // hsm_word_length has no effect on them.
    make_word(w, 2);
    ASSERT_EQ(std::strlen(w), 17u);
    EXPECT_EQ(w[5], ' ');
    EXPECT_EQ(w[11], ' ');
    std::string before(w);
    // Kind 1 works on what the buffer already holds: the first group drops out, the other two move
    // up by six characters and a new one follows. It therefore needs a buffer filled by kind 2
    // before.
    make_word(w, 1);
    EXPECT_EQ(std::string(w, 12), before.substr(6, 11) + " ");
    EXPECT_EQ(w[11], ' ');
    EXPECT_EQ(std::strlen(w), 17u);
    settings.test_mode = 1;
    make_word(w, 2);
    // Positions 5 and 11 are left out because they hold the spaces.
    for (int k : {0, 1, 2, 3, 4, 6, 10, 12, 16}) EXPECT_TRUE(w[k] >= '0' && w[k] <= '9');
}
