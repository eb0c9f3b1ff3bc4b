// End to end: the trainer itself in tmux, and in a window of its own under Xvfb, started in an
// empty directory. A few groups typed,
// F2 adds a separator, F3 saves; in the menu the speed is typed, AutoSpace switched off, the
// document saved under a new name and the program quit with Y. The files must hold exactly the
// document and the settings; started again on the new name, the trainer shows the document with
// its last line on row 1. Skips with the reason when tmux (or Xvfb) cannot be used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

#include "tests/support/tmux_session.h"
#include "tests/support/x_session.h"

namespace {

std::string why_not_run(bool window) {
    std::string why = window ? x_problem() : tmux_problem();
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    return why;
}

// The trainer started in dir, in an 80 x 25 pane or in its window.
template <class Session>
std::unique_ptr<Session> start_trainer(const std::string& dir, const std::string& args) {
    std::string line = "cd " + dir + " && MORZ_AUDIO=none " + MORZ_BINARY + " " + args;
    if constexpr (std::is_same_v<Session, TmuxSession>) {
        return std::make_unique<TmuxSession>(80, 25, line);
    } else {
        return std::make_unique<XSession>(line);
    }
}

std::string screen_row(const std::string& screen, int row) {
    auto lines = text_lines(screen);
    return size_t(row) < lines.size() ? lines[size_t(row)] : "";
}

template <class Session>
void copy_document_saved_and_shown_again() {
    char tmpl[] = "/tmp/morz-doc-XXXXXX";
    std::string top = mkdtemp(tmpl);
    struct Remove {
        std::string path;
        ~Remove() { std::system(("rm -rf " + path).c_str()); }
    } remove_top{top};
    std::string dir = top + "/work";
    ASSERT_EQ(std::system(("mkdir " + dir).c_str()), 0);

    std::string copy_line = "  ABCDE FGHIJ" + std::string(27, ' ') + "\xB3\r\n";
    std::string separator(79, '\xC4');
    for (int c : {1, 7, 13, 19, 25, 31, 37}) separator[size_t(c)] = '\xF9';
    separator[40] = '\xB3';
    std::string document = copy_line + separator + "\r\n";
    {
        auto session = start_trainer<Session>(dir, "");
        Session& t = *session;
        ASSERT_TRUE(t.wait_shows("UNTITLED.TXT", 30)) << t.capture();
        EXPECT_NE(screen_row(t.capture(), 0).find("AS On "), std::string::npos) << t.capture();
        if constexpr (std::is_same_v<Session, XSession>) {
            EXPECT_TRUE(t.wait_for([&](const std::string&) { return t.title() == "morz: UNTITLED.TXT"; })) << t.title();
        }
        t.keys_one_by_one("A B C D E F G H I J");  // AutoSpace: the second group starts after the gap
        ASSERT_TRUE(t.wait_shows("ABCDE FGHIJ", 10)) << t.capture();
        t.keys_one_by_one("F2 F3");
        ASSERT_TRUE(t.wait_for([&](const std::string&) { return file_text(dir + "/UNTITLED.TXT") == document; }, 10))
            << file_text(dir + "/UNTITLED.TXT");

        t.keys_one_by_one("F1");
        ASSERT_TRUE(t.wait_shows("MOR trainer", 10)) << t.capture();
        t.keys_one_by_one("Down Down Down Down Down Enter 3 0 0 Enter");  // Speed
        ASSERT_TRUE(t.wait_shows("Speed          300   paris", 10)) << t.capture();
        t.keys_one_by_one("Down Down Down Down Down Down Down Down Down Down Enter");  // AutoSpace
        ASSERT_TRUE(t.wait_shows("AS Off", 10)) << t.capture();
        t.keys_one_by_one("Up Up Up Up Up Up Up Up Up Up Up Up Up Enter n e w d o c Enter");  // Save As
        ASSERT_TRUE(t.wait_shows("NEWDOC.TXT", 10)) << t.capture();
        ASSERT_TRUE(t.wait_for([](const std::string& s) { return s.find("MOR trainer") == std::string::npos; }, 10))
            << t.capture();

        t.keys_one_by_one("F1");
        ASSERT_TRUE(t.wait_shows("MOR trainer", 10)) << t.capture();
        t.keys_one_by_one("Down Down Down Enter");
        ASSERT_TRUE(t.wait_shows("Quit: Save file? (Y/N)", 10)) << t.capture();
        t.keys_one_by_one("y");
        ASSERT_TRUE(t.wait_exit(20)) << t.capture();
        EXPECT_EQ(t.file("status"), "0\n") << t.file("stderr");
    }
    EXPECT_EQ(file_text(dir + "/NEWDOC.TXT"), document);
    EXPECT_EQ(file_text(dir + "/UNTITLED.TXT"), document);
    EXPECT_EQ(file_text(dir + "/MORZ.INI"), "?/,.=*\r\n0\r\n");

    {
        auto session = start_trainer<Session>(dir, "newdoc");
        Session& t = *session;
        ASSERT_TRUE(t.wait_shows("NEWDOC.TXT", 30)) << t.capture();
        std::string screen = t.capture();
        EXPECT_EQ(screen_row(screen, 0).substr(0, 8), "    2: 1") << screen;
        EXPECT_NE(screen_row(screen, 0).find("AS Off"), std::string::npos) << screen;
        // Row 1 is the separator, the last line; the copy line is scrolled above the view.
        EXPECT_EQ(screen_row(screen, 1).rfind("\xE2\x94\x80\xE2\x88\x99\xE2\x94\x80", 0), 0u) << screen;
        EXPECT_EQ(screen.find("ABCDE"), std::string::npos) << screen;
        t.keys_one_by_one("F1");
        ASSERT_TRUE(t.wait_shows("MOR trainer", 10)) << t.capture();
        t.keys_one_by_one("F10");
        ASSERT_TRUE(t.wait_exit(20)) << t.capture();
        EXPECT_EQ(t.file("status"), "0\n") << t.file("stderr");
    }
    EXPECT_EQ(file_text(dir + "/NEWDOC.TXT"), document);  // F10 does not save
}

}  // namespace

TEST(EndToEnd, CopyDocumentSavedAsNewNameAndShownAgain) {
    std::string why = why_not_run(false);
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    copy_document_saved_and_shown_again<TmuxSession>();
}

TEST(WindowEndToEnd, CopyDocumentSavedAsNewNameAndShownAgain) {
    std::string why = why_not_run(true);
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    copy_document_saved_and_shown_again<XSession>();
}
