// Text Out on the test machine: the text of each test as read from the file in its own order,
// from random places and as random words, the budget of one, three and five minutes, bad and
// missing files, the end of the file, and whole series with a user pressing his keys.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/morse/morse_table.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/startup/main_screen.h"
#include "src/training/random.h"
#include "src/training/test_text.h"
#include "src/training/text_out.h"
#include "src/training/text_out_series.h"
#include "src/training/timed_test.h"
#include "tests/support/trainer_run.h"
#include "tests/training/test_user.h"
#include "tests/support/trainer_fixture.h"

using namespace test_user;

namespace {

bool sendable(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr("?/,.=", c) != nullptr);
}

// Dot units of a text: each character with its gap, each space a word gap more.
int32_t cost(const std::string& text) {
    int32_t total = 0;
    for (char c : text)
        total += c == ' ' ? settings.word_space - settings.char_space : morse_units(uint8_t(c)) + settings.char_space;
    return total;
}
int32_t cost(char c) { return cost(std::string(1, c)); }

// The file as Text Out reads it round and round: words of sendable characters, one space
// after each (the end of the file parts the last word from the first).
std::string words_of(const std::string& file) {
    std::string s;
    for (char c : file) {
        if (c == 0x1A) break;  // text mode ends the file here
        if (sendable(c))
            s += c;
        else if (!s.empty() && s.back() != ' ')
            s += ' ';
    }
    if (!s.empty() && s.back() != ' ') s += ' ';
    return s;
}

// The text of a test read in order from position `from` of the round: characters up to the
// one that reaches the budget, without that one; no space at the start. next: where the
// following test starts.
std::string in_order(const std::string& round, size_t from, int32_t budget, size_t* next = nullptr) {
    std::string text;
    int32_t total = 0;
    size_t k = from;
    while (total < budget) {
        char c = round[k++ % round.size()];
        if (c == ' ' && text.empty()) continue;
        text += c;
        total += cost(c);
    }
    if (!text.empty()) text.pop_back();
    if (next) *next = k;
    return text;
}

class TextOutRun : public testing::Test {
protected:
    void SetUp() override {
        trainer_fixture::bring_up(user);
        settings.auto_space = 0;
    }
    void open(const std::string& bytes) {
        user.write_file("TEXT.TXT", bytes);
        text_out.text_out_stream = pc::file_open("TEXT.TXT", "r");
        ASSERT_NE(text_out.text_out_stream, nullptr);
        settings.text_out_active = -1;
    }
    std::string fill() {
        generate_test_text();
        std::string text(sent_text.text);
        EXPECT_EQ(int(text.size()), sent_text.sent_length);
        EXPECT_EQ(sent_text.send_position, 0);
        return text;
    }
    // The text shows that the budget ran out with the character after it.
    void ends_at_budget(const std::string& text, size_t max_next_cost = 19 + 3) {
        EXPECT_LT(cost(text), text_out.text_budget);
        EXPECT_GE(cost(text) + int32_t(max_next_cost), text_out.text_budget);
    }
    User user;
};

// A run whose user keys come from a table: one finishing key (or two) per test.
struct SeriesUser {
    std::vector<std::vector<TimedKey>> keys;
    std::vector<int16_t> speeds;  // at each test
    std::function<Script(int, const std::string&)> script() {
        return [this](int test, const std::string&) {
            speeds.push_back(settings.speed);
            Script s;
            if (size_t(test) < keys.size()) s.finishing = keys[size_t(test)];
            return s;
        };
    }
};

}  // namespace

TEST_F(TextOutRun, BudgetOfOneThreeAndFiveMinutes) {
    struct Case {
        int16_t duration, speed;
        int32_t budget;
    };
    for (const Case& c : {Case{1, 50, 500}, Case{2, 200, 6000}, Case{3, 1000, 50000}}) {
        open("Some text\n");
        settings.text_out_duration = c.duration;
        settings.speed = c.speed;
        fill();
        EXPECT_EQ(text_out.text_budget, c.budget);
        text_out_reset();
    }
}

// Read from the start and round again as often as needed; comma and full stop are kept, the
// space and the line end each become one word gap, letters keep their case.
TEST_F(TextOutRun, NormalOrderReadsRoundTheFile) {
    for (int16_t duration : {1, 2, 3}) {
        SCOPED_TRACE(duration);
        open("Hello, world.\n");
        settings.text_out_duration = duration;
        settings.speed = 200;
        std::string text = fill();
        EXPECT_EQ(text.substr(0, 28), "Hello, world. Hello, world. ");
        EXPECT_EQ(text, in_order("Hello, world. ", 0, text_out.text_budget));
        ends_at_budget(text);
        text_out_reset();
    }
}

// Bytes without Morse part words, however many there are: NUL, FFh (what a read at the end
// gives), code page characters, tabs, blank lines, asterisks; Ctrl+Z ends a text file.
TEST_F(TextOutRun, UnusualBytesPartWords) {
    std::string file("ab\0CD\xff\xe9" "EF\r\n\r\n\r\n\tGH*?I \x80\x1aJK\r\n", 25);
    ASSERT_EQ(words_of(file), "ab CD EF GH ?I ");
    open(file);
    settings.speed = 300;
    std::string text = fill();
    EXPECT_EQ(text, in_order(words_of(file), 0, text_out.text_budget));
    EXPECT_EQ(text.find("JK"), std::string::npos);
}

// Each test of a Normal run goes on where the last one stopped; the character that reached
// the budget is not sent.
TEST_F(TextOutRun, NormalOrderTestsFollowOneAnother) {
    std::string file;
    for (int i = 1; i <= 300; ++i) file += "W" + std::to_string(i) + (i % 10 ? " " : ".\r\n");
    open(file);
    std::string round = words_of(file);
    size_t at = 0;
    for (int16_t speed : {50, 300, 120}) {
        settings.speed = speed;
        std::string text = fill();
        EXPECT_EQ(text, in_order(round, at, text_out.text_budget, &at)) << speed;
    }
}

// Each test of a Random run starts at a new place of the file, often in the middle of a word,
// and reads on from there.
TEST_F(TextOutRun, RandomOrderStartsAnywhere) {
    std::string file;
    for (int i = 1; i <= 300; ++i) file += "K" + std::to_string(i * 7919 % 100000) + (i % 6 ? " " : "\n");
    std::string round = words_of(file);
    for (int16_t duration : {1, 2, 3}) {
        SCOPED_TRACE(duration);
        open(file);
        random_generator.state = 12345;
        settings.text_out_order = 1;
        settings.text_out_duration = duration;
        std::set<std::string> starts;
        int mid_word = 0;
        for (int test = 0; test < 6; ++test) {
            std::string text = fill();
            ends_at_budget(text);
            // Somewhere in the round: the text read in order from where it starts.
            size_t from = (round + round).find(text.substr(0, 40));
            ASSERT_NE(from, std::string::npos) << text;
            EXPECT_EQ(text, in_order(round, from, text_out.text_budget));
            starts.insert(text.substr(0, 40));
            if (from > 0 && round[from - 1] != ' ') ++mid_word;
        }
        EXPECT_GE(starts.size(), 5u);
        EXPECT_GE(mid_word, 2);
        text_out_reset();
    }
}

// Scranble: words from all over the file in random order, each from its first character.
TEST_F(TextOutRun, ScrambledOrderSendsWholeWords) {
    std::string file;
    std::set<std::string> file_words;
    for (int i = 1; i <= 120; ++i) {
        std::string w = "Q" + std::to_string(i * 7) + "X";
        file_words.insert(w);
        file += w + (i % 8 ? " " : "\r\n\r\n");
    }
    for (int16_t duration : {1, 2, 3}) {
        SCOPED_TRACE(duration);
        open(file);
        random_generator.state = 777;
        settings.text_out_order = 2;
        settings.text_out_duration = duration;
        settings.speed = 150;
        std::string text = fill();
        ends_at_budget(text);
        std::vector<std::string> words;
        std::istringstream in(text);
        for (std::string w; in >> w;) words.push_back(w);
        ASSERT_GE(words.size(), 10u);
        for (size_t i = 0; i + 1 < words.size(); ++i) EXPECT_TRUE(file_words.count(words[i])) << words[i];
        EXPECT_EQ(words.back()[0], 'Q');  // the last may be cut by the budget, not its start
        // Not the file's order: consecutive words are seldom neighbours in the file.
        int neighbours = 0;
        for (size_t i = 0; i + 2 < words.size(); ++i)
            if (file.find(words[i] + " " + words[i + 1] + " ") != std::string::npos) ++neighbours;
        EXPECT_LT(neighbours, int(words.size()) / 4);
        text_out_reset();
    }
}

// A text as long as the buffer holds: 10000 characters and the NUL, not one more.
TEST_F(TextOutRun, LongestTextFitsTheBuffer) {
    open("EEEEEEEEEEEEEEEEEEEEEEEEEEEEEE\n");
    settings.speed = 1000;
    settings.text_out_duration = 3;
    std::string text = fill();
    EXPECT_EQ(sent_text.sent_length, SENT_TEXT_SIZE);
    EXPECT_EQ(text.size(), size_t(SENT_TEXT_SIZE));
    EXPECT_EQ(text.substr(0, 32), "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEE E");
}

// A file without any sendable character: "Bad Text File" until a key is pressed, no test.
TEST_F(TextOutRun, BadTextFileShowsItsWindowAndRunsNoTest) {
    struct Watching : User {
        std::vector<std::string> seen;
        void wait_for_key() override {
            seen.push_back(trainer_fixture::screen_text(5, 7, 13) + "|" + trainer_fixture::screen_text(7, 7, 12));
            User::wait_for_key();
        }
    };
    for (const char* bytes : {"", "   \r\n***\r\n\r\n\t * \r\n"}) {
        Watching w;
        trainer_fixture::bring_up(w);
        std::string before = test_user::screen_shot(w).chars;
        w.write_file("BAD.TXT", bytes);
        settings.text_out_active = -1;
        w.key_at(5'000'000'000, 'x');
        run_text_out("BAD.TXT");
        ASSERT_EQ(w.seen.size(), 1u);
        EXPECT_EQ(w.seen[0], "Bad Text File|Hit any key!");
        EXPECT_EQ(w.now_ns() / 1'000'000'000, 5u);  // held until the key
        EXPECT_EQ(test_user::screen_shot(w).chars, before);
        EXPECT_TRUE(w.tests.empty());
        EXPECT_EQ(settings.text_out_active, 0);
        EXPECT_EQ(text_out.text_out_stream, nullptr);
    }
}

// The first look reads as far as a fill may, four million characters (so a huge file without a
// letter does not hold the trainer while all of it is read): a letter in reach makes the file
// usable, one beyond it does not.
TEST_F(TextOutRun, FirstLookReadsAsFarAsAFill) {
    const size_t limit = size_t(1) << 22;
    for (size_t separators : {limit - 1, limit}) {
        open(std::string(separators, '\n') + "E");
        user.key_at(user.now_ns() + 1'000'000'000, 'x');
        EXPECT_EQ(text_is_usable(), separators < limit ? 0 : -1) << separators;
        text_out_reset();
    }
}

TEST_F(TextOutRun, MissingFileStartsNothing) {
    std::string before = test_user::screen_shot(user).chars;
    settings.text_out_active = -1;
    run_text_out("NONE.TXT");
    EXPECT_EQ(settings.text_out_active, 0);
    EXPECT_TRUE(user.tests.empty());
    EXPECT_EQ(test_user::screen_shot(user).chars, before);
    EXPECT_LT(user.now_ns(), 1'000'000'000u);
}

// A series: Tab goes 10 faster, Shift+Tab keeps the speed, Ctrl+Tab goes 10 slower, Esc twice
// ends it; each test sends the next stretch of the file after "HRHRHR", 36 characters a line.
TEST_F(TextOutRun, SeriesFollowsTheKeysAndTheFile) {
    std::string file;
    for (int i = 1; i <= 400; ++i) file += "Word" + std::to_string(i) + (i % 9 ? " " : "\n");
    user.write_file("WORDS.TXT", file);
    settings.speed = 200;
    settings.mask_mode = 0;
    SeriesUser s;
    s.keys = {{{TAB, 500}}, {{SHIFT_TAB, 500}}, {{CTRL_TAB, 500}}, {{ESC, 500}, {ESC, 600}}};
    user.script = s.script();
    settings.text_out_active = -1;
    run_text_out("WORDS.TXT");
    user.settle();
    ASSERT_EQ(user.tests.size(), 4u);
    EXPECT_EQ(s.speeds, (std::vector<int16_t>{200, 210, 210, 200}));
    EXPECT_EQ(settings.speed, 200);
    EXPECT_EQ(settings.text_out_active, 0);
    EXPECT_EQ(text_out.text_out_stream, nullptr);
    std::string round = words_of(file);
    size_t at = 0;
    for (size_t t = 0; t < 4; ++t) {
        settings.speed = s.speeds[t];
        text_out.text_budget = 10 * settings.speed;
        EXPECT_EQ(user.tests[t].text, in_order(round, at, text_out.text_budget, &at)) << t;
        // Sending the text took about its budget of a minute.
        double seconds = double(user.tests[t].finishing_ns - user.tests[t].text_ns) / 1e9;
        EXPECT_GT(seconds, 59.0) << t;
        EXPECT_LT(seconds, 63.0) << t;
    }
    // The first test masked, in lines of 36 characters.
    const ScreenShot& first = user.tests[0].before;
    const std::string& text = user.tests[0].text;
    for (size_t k = 0; k < 72; ++k)
        EXPECT_EQ(first.at(2 + int(k / 36), 42 + int(k % 36)), text[k] == ' ' ? ' ' : '*') << k;
}

// The end of the file met as the budget ran out ends the run at the test's end, with its text
// revealed and without a finishing minute; a text that ended just before the end gives one
// more, empty, test.
TEST_F(TextOutRun, EndOfTheFileEndsTheRun) {
    struct Case {
        const char* tail;
        size_t tests;
        int16_t end_speed;
    };
    for (const Case& c : {Case{"", 1, 50}, Case{"\r\n", 2, 60}}) {
        SCOPED_TRACE(c.tests);
        User u;
        trainer_fixture::bring_up(u);
        settings.auto_space = 0;
        settings.speed = 50;
        // 124 E of 4 units each and the word gap after them reach the 500 units of a minute.
        u.write_file("E.TXT", std::string(124, 'E') + c.tail);
        SeriesUser s;
        s.keys = {{{TAB, 500}}, {{ESC, 500}, {ESC, 600}}};
        u.script = s.script();
        settings.text_out_active = -1;
        run_text_out("E.TXT");
        u.settle();
        ASSERT_EQ(u.tests.size(), c.tests);
        EXPECT_EQ(u.tests[0].text, std::string(124, 'E'));
        EXPECT_EQ(settings.speed, c.end_speed);
        const TestSeen& last = u.tests.back();
        EXPECT_LT(last.done_ns - last.finishing_ns, 100'000'000u);  // no finishing minute
        if (c.tests == 2) {
            EXPECT_EQ(last.text, "");
        }
        if (c.tests == 1) {
            EXPECT_EQ(trainer_fixture::screen_text(2, 42, 36), std::string(36, 'E'));  // revealed
        }
        EXPECT_EQ(settings.text_out_active, 0);
    }
}

// From the menu: the picker chooses the file, the run goes to its end, the menu key is dimmed
// meanwhile; then the user quits.
TEST(TextOutProgram, ChosenInTheMenuAndSentToTheEnd) {
    User u;
    u.time_limit_ns = 600ull * 1'000'000'000;
    u.write_file("E.TXT", std::string(124, 'E'));
    uint64_t t = 4'000'000'000;
    for (uint16_t k : {F1, UP, ENTER, ENTER}) u.key_at(t += 50'000'000, k);
    u.key_at(200'000'000'000, F1);
    u.key_at(200'100'000'000, F10);
    EXPECT_EQ(run_trainer(u, {"-BEEP"}, false), 0);
    ASSERT_EQ(u.tests.size(), 1u);
    EXPECT_EQ(u.tests[0].text.substr(0, 10), "EEEEEEEEEE");
    EXPECT_EQ(u.tests[0].menu_key_attr, 0x07);
    EXPECT_EQ(settings.text_out_active, 0);
}

// A file of 1001 bytes whose Scranble jumps (to bytes 10b + 0, 1, 2, 3, 5, 10) all land in runs
// of blanks.
std::string blanks_and_words() {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "       AB ";
    return s + ' ';
}

// Files from which a fill can gather little or nothing however long it reads: Scranble jumps
// that only ever land on separators, and one letter among megabytes of blanks read round and
// round. Each fill ends, with sendable characters only, and the end of the file is met, which
// ends the run.
TEST_F(TextOutRun, FilesGivingNoMoreTextEndTheFill) {
    struct Case {
        const char* name;
        std::string file;
        int16_t order;
        bool some_text;
        uint32_t state = 4242;  // of the random generator
    };
    const Case cases[] = {
        {"jumps land on blanks", blanks_and_words(), 2, false},
        // The one place that leads on (the last blank, before the end) is not drawn in the
        // first jump's 65536 tries.
        {"jumps land on blanks, the first giving up", blanks_and_words(), 2, false, 3039},
        {"one letter in blanks", "E" + std::string(2'000'000, ' '), 0, true},
        {"one letter in blanks, at random", std::string(2'000'000, '\n') + "E", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.file);
        random_generator.state = c.state;
        settings.text_out_order = c.order;
        settings.text_out_duration = 3;
        settings.speed = 1000;
        std::string text = fill();
        EXPECT_EQ(!text.empty(), c.some_text) << text.substr(0, 20);
        for (char ch : text) ASSERT_TRUE(ch == ' ' || sendable(ch)) << int(ch);
        EXPECT_LT(cost(text), text_out.text_budget);
        EXPECT_NE(text_out_at_end(), 0);
        text_out_reset();
    }
}

// The whole run on such a file: the preamble, an empty test, and the run is over.
TEST_F(TextOutRun, ScrambledRunOnAFileOfNoReachableWordEnds) {
    user.write_file("AB.TXT", blanks_and_words());
    settings.text_out_order = 2;
    settings.text_out_active = -1;
    run_text_out("AB.TXT");
    ASSERT_EQ(user.tests.size(), 1u);
    EXPECT_EQ(user.tests[0].text, "");
    EXPECT_EQ(settings.text_out_active, 0);
    EXPECT_LT(user.now_ns(), 60'000'000'000u);
}

// A file under 100 bytes that begins with blank lines: Scranble's jumps spread over the whole
// file (not all onto its first byte, from where only the blank lines follow), so its words come
// in random order, each whole, and the run goes on; Esc while a test is sent acts at once.
TEST_F(TextOutRun, ShortFileWithBlankLinesGivesItsWordsInScrambledOrder) {
    const std::string file = "\r\n\r\nCQ CQ DE TEST\r\n";
    open(file);
    settings.text_out_order = 2;
    settings.text_out_duration = 1;
    settings.speed = 200;
    std::set<std::string> words;
    for (int test = 0; test < 3; ++test) {
        std::string text = fill();
        ASSERT_FALSE(text.empty()) << test;
        std::istringstream in(text);
        std::vector<std::string> got;
        for (std::string w; in >> w;) got.push_back(w);
        got.pop_back();  // the last may be cut by the budget
        for (const std::string& w : got) {
            EXPECT_TRUE(w == "CQ" || w == "DE" || w == "TEST") << w;
            words.insert(w);
        }
        EXPECT_EQ(text_out_at_end(), 0);
    }
    EXPECT_EQ(words.size(), 3u);
    text_out_reset();

    user.write_file("CQ.TXT", file);
    user.script = [](int, const std::string&) {
        Script s;
        s.esc_after = 6;
        s.finishing = {{ESC, 500}, {ESC, 600}};
        return s;
    };
    settings.text_out_active = -1;
    run_text_out("CQ.TXT");
    ASSERT_EQ(user.tests.size(), 1u);
    const TestSeen& t = user.tests[0];
    EXPECT_GT(t.text.size(), 100u);
    ASSERT_GT(t.esc_ns, 0u);
    // Esc acts within a tick or two: what follows it is "+" (96 ticks of 5 ms at 200 a minute,
    // with its character gap) and the tick the key was read in.
    EXPECT_LT(t.finishing_ns - t.esc_ns, 100 * 5'000'000u);
    EXPECT_EQ(settings.text_out_active, 0);
}

// Files over 2 GiB (sparse, so that they take no room): Random starts at its random place and
// Scranble jumps to its words anywhere, also beyond 2 GiB, as in any other file.
TEST_F(TextOutRun, FilesOver2GiBAreReadAtTheirRandomPlaces) {
    const int64_t length = int64_t(3) << 30;
    for (int16_t order : {1, 2}) {
        SCOPED_TRACE(order);
        // The first seed whose first place (from the generator's next two draws) lies beyond 2 GiB.
        int64_t at = 0;
        for (uint32_t seed = 1; at <= int64_t(1) << 31; ++seed) {
            random_generator.state = seed;
            int64_t b = random_in_range(0, 99), c = random_in_range(1, 100);
            at = length / 100 * b + length / 100 / c;
            random_generator.state = seed;
        }
        std::string path = user.files_dir() + "/BIG.TXT";
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, length), 0);
        const std::string words = "HELLO WORLD ";
        ASSERT_EQ(pwrite(fd, words.data(), words.size(), at), ssize_t(words.size()));
        ::close(fd);
        text_out.text_out_stream = pc::file_open("BIG.TXT", "r");
        ASSERT_NE(text_out.text_out_stream, nullptr);
        settings.text_out_active = -1;
        settings.text_out_order = order;
        std::string text = fill();
        EXPECT_EQ(text.substr(0, order == 1 ? 11 : 5), order == 1 ? "HELLO WORLD" : "HELLO");
        std::istringstream in(text);
        for (std::string w; in >> w;) EXPECT_TRUE(w == "HELLO" || w == "WORLD") << w;
        text_out_reset();
        std::remove(path.c_str());
    }
}

// A word longer than a test's text (8 MiB of one letter): a Scranble jump into it walks back no
// further than a test's text is long and sends the word from there, instead of reading back
// through megabytes until the fill's bound ends it with nothing.
TEST_F(TextOutRun, ScrambledJumpIntoAHugeWordSendsPartOfIt) {
    open(std::string(size_t(8) << 20, 'A') + " ");
    settings.text_out_order = 2;
    // A seed whose first jump lands past the word's middle: four million characters from its start.
    uint32_t seed = 1;
    for (;; ++seed) {
        random_generator.state = seed;
        if (random_in_range(0, 99) >= 50) break;
    }
    random_generator.state = seed;
    std::string text = fill();
    EXPECT_EQ(text, std::string(text.size(), 'A'));
    ends_at_budget(text);
    EXPECT_EQ(text_out_at_end(), 0);
}
