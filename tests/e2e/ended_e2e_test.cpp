// End to end: the trainer ended from outside with copy not saved, by a kill (SIGTERM) and by its
// terminal going away (SIGHUP to everything in it): the typed copy is kept in DOC.SAV beside the
// document, the document stays as it was, and the next start names DOC.SAV among its start-up
// lines. Skips with the reason when tmux cannot be used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/tmux_session.h"

namespace {

const std::string OLD = "OLD DOCUMENT LINE\r\n";

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The trainer's own process: the child of the guardian the pane's shell started.
std::string trainer_pid(TmuxSession& t) {
    std::string shell = t.tmux("list-panes -t t -F '#{pane_pid}'");
    shell.erase(shell.find_last_not_of("\n") + 1);
    std::string guardian = shell_output("pgrep -P $(pgrep -P " + shell + ") | head -1");
    guardian.erase(guardian.find_last_not_of("\n") + 1);
    return guardian;
}

}  // namespace

TEST(EndToEnd, EndedFromOutsideTheUnsavedCopyIsKeptAndNamedAtTheNextStart) {
    std::string why = tmux_problem();
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    for (const char* how : {"kill", "terminal closed"}) {
        SCOPED_TRACE(how);
        char tmpl[] = "/tmp/morz-ended-XXXXXX";
        std::string dir = mkdtemp(tmpl);
        std::ofstream(dir + "/DOC.TXT", std::ios::binary) << OLD;
        std::string line = "cd " + dir + " && MORZ_AUDIO=none " + MORZ_BINARY + " doc";
        {
            TmuxSession t(80, 25, line);
            ASSERT_TRUE(t.wait_shows("DOC.TXT", 30)) << t.capture();
            ASSERT_TRUE(t.wait_shows("F1:Menu", 30)) << t.capture();
            t.keys_one_by_one("X Y Z");
            ASSERT_TRUE(t.wait_shows("XYZ", 10)) << t.capture();
            if (std::string(how) == "kill") {
                std::string pid = trainer_pid(t);
                ASSERT_FALSE(pid.empty());
                std::system(("kill -TERM " + pid).c_str());
                ASSERT_TRUE(t.wait_exit(20)) << t.capture();
                EXPECT_EQ(t.file("status"), "143\n");
                EXPECT_EQ(t.file("after"), t.file("before"));
            } else {
                t.tmux("kill-server");
                for (int i = 0; i < 100 && !exists(dir + "/DOC.SAV"); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        }
        EXPECT_EQ(file_text(dir + "/DOC.TXT"), OLD);
        EXPECT_EQ(file_text(dir + "/DOC.SAV"), "OLXYZOCUMENT LINE\r\n");
        {
            TmuxSession t(80, 25, line);
            EXPECT_TRUE(t.wait_shows("DOC.SAV keeps a text of DOC.TXT not saved when the trainer was ended.", 30))
                << t.capture();
            ASSERT_TRUE(t.wait_shows("F1:Menu", 30)) << t.capture();
            t.keys_one_by_one("F1");
            ASSERT_TRUE(t.wait_shows("MOR trainer", 30)) << t.capture();
            t.keys_one_by_one("F10");
            ASSERT_TRUE(t.wait_exit(20)) << t.capture();
            EXPECT_EQ(t.file("status"), "0\n");
        }
        std::system(("rm -rf " + dir).c_str());
    }
}
