// End to end in tmux: Save As with the name of another existing file, the overwrite declined.
// The document's name goes back to what it was before Save As (the top line says so), the name
// field opens again, and an empty field then saves under that name: the other file is never
// offered again and stays as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/tmux_session.h"

TEST(EndToEnd, SaveAsDeclinedOverwriteKeepsTheNameBefore) {
    if (std::string why = tmux_trainer_problem(); !why.empty()) GTEST_SKIP() << "skipped: " << why;
    TmuxSession t(80, 25, "cd @DIR@ && echo OTHER > OLD.TXT && MORZ_AUDIO=none " + std::string(MORZ_BINARY));
    ASSERT_TRUE(t.wait_shows("UNTITLED.TXT", 15)) << t.capture();
    t.keys_one_by_one("F1 Down Down Enter o l d Enter");
    ASSERT_TRUE(t.wait_shows("OLD.TXT      exists.")) << t.capture();
    t.keys_one_by_one("n");
    ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("exists.") == std::string::npos; })) << t.capture();
    std::string top = text_lines(t.capture())[0];
    EXPECT_NE(top.find("UNTITLED.TXT"), std::string::npos) << top;
    EXPECT_EQ(top.find("OLD.TXT"), std::string::npos) << top;
    t.keys_one_by_one("Enter");
    ASSERT_TRUE(t.wait_for([&](const std::string&) { return !t.file("UNTITLED.TXT").empty(); })) << t.capture();
    EXPECT_EQ(t.capture().find("exists."), std::string::npos) << t.capture();
    EXPECT_EQ(t.file("OLD.TXT"), "OTHER\n");
    t.keys_one_by_one("F1 F10");
    ASSERT_TRUE(t.wait_exit(10)) << t.capture();
}
