// The drill of weak characters: the weights from the error record, the groups and their
// length, and the file as the trainer's Text Out sends it in Normal order.
#include <gtest/gtest.h>

#include <map>

#include "src/morse/morse_table.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/training/test_text.h"
#include "src/training/text_out.h"
#include "tests/support/trainer_fixture.h"
#include "tools/progress/drill.h"

using namespace progress;

namespace {

TrainingRecord record_of(std::initializer_list<std::pair<char, CharCounts>> chars) {
    TrainingRecord r;
    for (const auto& [c, n] : chars) r.chars[uint8_t(c)] = n;
    return r;
}

// Dot units of a text as the trainer counts them: each character with its gap, each blank a
// word gap more (line ends part words as blanks do).
long units(const std::string& text) {
    morse_table_build();
    long total = 0;
    bool gap = false;
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n') {
            if (!gap) total += 7 - 3;
            gap = true;
        } else {
            total += morse_units(uint8_t(c)) + 3;
            gap = false;
        }
    }
    return total;
}

}  // namespace

TEST(Drill, WeightsGrowWithTheSquareOfTheErrorScoreAboveAFloor) {
    TrainingRecord r = record_of({{'H', {9, 4, 5}},    // (4 + 5 + 1) / (9 + 1): all wrong, score 100
                                  {'S', {99, 9, 0}},   // 10
                                  {'E', {999, 0, 0}},  // 0.1, raised to the floor of 5
                                  {'*', {50, 0, 0}}}); // no Morse: never drilled
    std::vector<DrillWeight> w = drill_weights(r);
    ASSERT_EQ(w.size(), 3u);
    std::map<uint8_t, DrillWeight> by;
    for (const DrillWeight& d : w) by[d.ch] = d;
    EXPECT_DOUBLE_EQ(by['H'].score, 100);
    EXPECT_DOUBLE_EQ(by['H'].weight, 10000);
    EXPECT_DOUBLE_EQ(by['S'].score, 10);
    EXPECT_DOUBLE_EQ(by['S'].weight, 100);
    EXPECT_DOUBLE_EQ(by['E'].score, 0.1);
    EXPECT_DOUBLE_EQ(by['E'].weight, 25);
    EXPECT_TRUE(drill_weights(TrainingRecord{}).empty());
}

TEST(Drill, GroupsDrawnByWeightForThreeMinutesAtTheSpeed) {
    TrainingRecord r = record_of({{'H', {19, 7, 0}}, {'S', {19, 3, 0}}, {'5', {999, 0, 0}}});  // scores 40, 20, 0.1
    std::vector<DrillWeight> w = drill_weights(r);
    for (int speed : {100, 1000}) {
        std::string text = drill_text(w, speed, 7);
        long budget = 10L * speed * DRILL_MINUTES;
        EXPECT_GE(units(text), budget);
        EXPECT_LT(units(text), budget + 5 * (19 + 3) + 4);  // at most one group more
        // Lines of six groups of five, CR LF, only the drilled characters.
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);
            std::string line = text.substr(at, end - at);
            ASSERT_TRUE(line.size() == 35 || (end + 2 == text.size() && line.size() % 6 == 5)) << line;
            for (size_t i = 0; i < line.size(); ++i)
                ASSERT_TRUE(i % 6 == 5 ? line[i] == ' ' : std::string("HS5").find(line[i]) != std::string::npos) << line;
            at = end + 2;
        }
    }
    // The shares follow the weights 1600 : 400 : 25.
    std::string text = drill_text(w, 1000, 11);
    std::map<char, double> n;
    for (char c : text) n[c] += 1;
    EXPECT_NEAR(n['H'] / n['S'], 4.0, 0.6);
    EXPECT_NEAR(n['S'] / n['5'], 16.0, 6.0);
    EXPECT_GT(n['5'], 0);  // the floor keeps it in
    EXPECT_EQ(drill_text(w, 300, 5), drill_text(w, 300, 5));
    EXPECT_NE(drill_text(w, 300, 5), drill_text(w, 300, 6));
}

// The trainer's Text Out, three minutes in Normal order, sends the drill's groups as they stand,
// and the file holds little more than those three minutes.
TEST(Drill, TextOutSendsTheGroupsForThreeMinutes) {
    pc::TestMachine m;
    trainer_fixture::bring_up(m);
    settings.speed = 250;
    std::string file = drill_text(drill_weights(record_of({{'Q', {5, 3, 1}}, {'7', {30, 2, 1}}, {'/', {40, 0, 0}}})),
                                  settings.speed, 3);
    m.write_file("DRILL.TXT", file);
    text_out.text_out_stream = pc::file_open("DRILL.TXT", "r");
    ASSERT_NE(text_out.text_out_stream, nullptr);
    settings.text_out_active = -1;
    settings.text_out_duration = 2;  // "3 mins"
    settings.text_out_order = ORDER_NORMAL;
    generate_test_text();
    std::string sent(sent_text.text);
    std::string words;
    for (char c : file) words += (c == '\r') ? ' ' : (c == '\n' ? '\0' : c);
    words.erase(std::remove(words.begin(), words.end(), '\0'), words.end());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(words.compare(0, sent.size(), sent), 0) << sent;
    // The fill ended within the file's last group.
    EXPECT_GT(sent.size() + 6, words.size());
}
