// End to end: the trainer itself in tmux runs two timed tests of a series, the user copying a
// few groups of each before Esc; the document is saved with F3, and morz-progress --csv then
// gives those two tests with the speeds and the errors the trainer showed. Skips with the
// reason when tmux cannot be used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "tests/support/tmux_session.h"

namespace {

// "E" errors "/" total on the top status line.
std::string shown_result(const std::string& screen) {
    std::smatch m;
    std::string top = text_lines(screen).front();
    return std::regex_search(top, m, std::regex("E[0-9]+/[0-9]+")) ? m.str() : "";
}

// The groups are being sent: a row of them right of the bar shows a sent letter among the
// masks. Until then (the preamble, about six seconds at 200, longer on a loaded machine) the
// copy typed is thrown away when the groups begin; "Esc: Abort Trainer" shows from the start.
bool groups_being_sent(const std::string& screen) {
    const std::string bar = "\xe2\x94\x82";
    for (const std::string& line : text_lines(screen)) {
        size_t at = line.find(bar);
        if (at == std::string::npos) continue;
        std::string sent = line.substr(at + bar.size());
        if (sent.find('*') != std::string::npos && sent.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
            return true;
    }
    return false;
}

// One test of the series: a few groups copied once they are sent, Esc ends the sending (again
// until it does), Esc shows the result; returns it.
std::string copy_a_test(TmuxSession& t) {
    EXPECT_TRUE(t.wait_shows("Esc: Abort Trainer", 20)) << t.capture();
    EXPECT_TRUE(t.wait_for(groups_being_sent, 60)) << t.capture();
    t.keys_one_by_one("A B C D E F G H I J K L M N O P Q", 40);
    for (int i = 0; i < 20 && t.capture().find("Tab:Cont") == std::string::npos; ++i) {
        t.keys("Escape");
        t.wait_shows("Tab:Cont", 3);
    }
    EXPECT_TRUE(t.wait_shows("Tab:Cont", 10)) << t.capture();
    if (t.capture().find("Tab:Cont Esc:End") == std::string::npos) t.keys("Escape");
    EXPECT_TRUE(t.wait_shows("Tab:Cont Esc:End", 10)) << t.capture();
    return shown_result(t.capture());
}

}  // namespace

TEST(EndToEnd, ProgressReadsTheTestsTheTrainerSaved) {
    std::string why = tmux_problem();
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;

    TmuxSession t(80, 25, "cd @DIR@ && MORZ_AUDIO=none " + std::string(MORZ_BINARY));
    ASSERT_TRUE(t.wait_shows("F1:Menu", 30)) << t.capture();
    t.keys("F1");
    ASSERT_TRUE(t.wait_shows("MOR trainer", 10)) << t.capture();
    t.keys("Enter");
    std::string first = copy_a_test(t);
    t.keys("Tab");  // the next test, 10 faster
    std::string second = copy_a_test(t);
    t.keys("Escape");  // the series ends
    ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("Tab:Cont") == std::string::npos; }, 10));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    t.keys("F3");
    std::string doc = t.dir() + "/UNTITLED.TXT";
    ASSERT_TRUE(t.wait_for([&](const std::string&) { return file_text(doc).size() > 400; }, 10));

    std::string csv = shell_output("cd " + t.dir() + " && " MORZ_PROGRESS_BINARY " --csv 2>&1");
    std::vector<std::string> rows = text_lines(csv);
    ASSERT_EQ(rows.size(), 3u) << csv;
    EXPECT_EQ(rows[0], "document,line,date,kind,speed,errors,total,lag,checked,copied_to\r");
    std::regex row("UNTITLED\\.TXT,[0-9]+,20[0-9]{2}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2},letter,([0-9]+),([0-9]+),([0-9]+),"
                   "-?[0-9]*,1,([0-9]+)\r");
    const char* speeds[] = {"200", "210"};
    const std::string* shown[] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(rows[size_t(i) + 1], m, row)) << rows[size_t(i) + 1];
        EXPECT_EQ(m[1].str(), speeds[i]);
        EXPECT_EQ("E" + m[2].str() + "/" + m[3].str(), *shown[i]);
        // The copy reaches the 17 characters typed, or fewer when the last were heard blank.
        EXPECT_LE(std::stoi(m[4].str()), 17);
        EXPECT_GT(std::stoi(m[4].str()), 0);
    }
}
