// morz-progress as a user runs it: its options, exit statuses, output files replaced whole,
// colour only on a terminal, and the documents left untouched.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "tests/progress/document_builder.h"
#include "tests/progress/record_fixture.h"

using namespace document_builder;

namespace {

// Runs the built program through the shell in a fresh directory of documents and checks what a
// user would see: exit status, both output streams and the files left behind. SetUp writes one
// document with two tests; each case then calls run() for a command line, and snapshot() where the
// directory's contents matter. The two cases that need a terminal or a full device as output build
// their own command, because run() sends output to ordinary files.
struct Ran {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgressCommand : public RecordDirectory {
protected:
    // Runs the program in the documents' directory; args and env are the test's own words.
    Ran run(const std::string& args, const std::string& env = "") {
        // Dropping the five characters of "/tmp/" puts the captures beside the directory, not in
        // it: /tmp/morz-progress-abc123 gives /tmp/morz-progress-abc123.out. Inside, they would
        // lie among the documents and show up in snapshot().
        std::string out = dir + "/../" + dir.substr(5) + ".out", err = out + ".err";
        std::string cmd = "cd '" + dir + "' && env " + env + " '" MORZ_PROGRESS_BINARY "' " + args + " >'" + out +
                          "' 2>'" + err + "'";
        Ran r;
        int s = std::system(cmd.c_str());
        // A program ended by a signal has no exit status; -1 then matches no status a test
        // expects.
        r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        std::remove(out.c_str());
        std::remove(err.c_str());
        return r;
    }
    void SetUp() override {
        // The base creates the directory and sets dir, which write() needs.
        RecordDirectory::SetUp();
        // The error counts in the headers agree with the columns. In the first test X stands for C
        // and a blank for I, so 2 of 10; in the second only ABCDE of 30 characters was copied, so
        // 25 are missing.
        write("DOC.TXT", document({header(200, "261224 2015", "A2", "E2/10"), line("ABXDE FGH J", groups("ABCDEFGHIJ")),
                                   header(300, "261226 1000", "A1", "E25/30"),
                                   line("ABCDE", groups("ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"))}));
    }
    // Every file of the directory with its bytes and its change time.
    std::map<std::string, std::pair<std::string, long>> snapshot() {
        std::map<std::string, std::pair<std::string, long>> files;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            struct stat st {};
            stat(path(n).c_str(), &st);
            // Nanoseconds are kept so that a rewrite with the very same bytes still makes two
            // snapshots differ.
            files[n] = {slurp(path(n)), long(st.st_mtim.tv_nsec) + long(st.st_mtim.tv_sec) * 1000000000L};
        }
        closedir(d);
        return files;
    }
};

}  // namespace

TEST_F(ProgressCommand, HelpVersionAndTheDefaultSummary) {
    Ran help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: morz-progress [OPTION]... [DOCUMENT|DIRECTORY]...", 0), 0u);
    std::istringstream lines(help.out);
    for (std::string l; std::getline(lines, l);) EXPECT_LE(l.size(), 79u) << l;
    Ran version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "morz-progress (morz " MORZ_VERSION " for Linux)\n");
    Ran summary = run("");
    EXPECT_EQ(summary.status, 0);
    EXPECT_NE(summary.out.find("2 tests in 1 document"), std::string::npos) << summary.out;
    EXPECT_EQ(summary.err, "");
}

TEST_F(ProgressCommand, ABadCommandLineIsOneLineAndStatusTwo) {
    // Each string is a command line of its own. Some fail only as a pair, such as --csv with
    // --chars-csv, or a --since later than its --until.
    for (const char* args : {"--kind bogus", "--speed 500-200", "--speed abc", "--since 2026-13-01",
                             "--until yesterday", "--max-errors 101", "--chart report.pdf", "--csv --chars-csv",
                             "--frobnicate", "--chart", "-x", "--seed -1", "--since 2026-12-25 --until 2026-12-24"}) {
        Ran r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err.rfind("morz-progress: ", 0), 0u) << args << ": " << r.err;
        EXPECT_NE(r.err.find("\nTry 'morz-progress --help'.\n"), std::string::npos) << args;
        // Two line ends: the message and the hint after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << args << ": " << r.err;
    }
}

TEST_F(ProgressCommand, OutputFilesReplacedWholeAndFailuresAreStatusOne) {
    write("OLD.DRL", "old drill\n");
    // With the common umask of 022 a newly created file would get 0644, so 0640 afterwards shows
    // that the old mode was carried over.
    ASSERT_EQ(chmod(path("OLD.DRL").c_str(), 0640), 0);
    Ran ok = run("--drill OLD.DRL --seed 3");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "");  // an output file asked for: no summary
    std::string drill = slurp(path("OLD.DRL"));
    EXPECT_NE(drill, "old drill\n");
    EXPECT_EQ(drill.substr(5, 1), " ");
    struct stat st {};
    stat(path("OLD.DRL").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the file keeps its permissions
    for (const auto& [name, file] : snapshot()) EXPECT_NE(name[0], '.') << name;  // no scratch file left

    Ran missing_dir = run("--drill /nonexistent/dir/D.TXT");
    EXPECT_EQ(missing_dir.status, 1);
    EXPECT_EQ(missing_dir.err.rfind("morz-progress: cannot write /nonexistent/dir/D.TXT: ", 0), 0u) << missing_dir.err;
    EXPECT_EQ(std::count(missing_dir.err.begin(), missing_dir.err.end(), '\n'), 1);

    ASSERT_EQ(mkdir(path("ADIR").c_str(), 0755), 0);
    EXPECT_EQ(run("--drill ADIR").status, 1);
    Ran full = run("--csv", "");
    EXPECT_EQ(full.status, 0);
    // Every write to /dev/full fails for lack of space, so the command that just succeeded must
    // now report the lost output in its status.
    std::string cmd = "cd '" + dir + "' && '" MORZ_PROGRESS_BINARY "' --csv >/dev/full 2>/dev/null";
    int s = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(s), 1);
    // No test to draw from: nothing written.
    Ran none = run("--drill NONE.DRL --since 2030-01-01");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("not written"), std::string::npos);
    EXPECT_NE(access(path("NONE.DRL").c_str(), F_OK), 0);
}

TEST_F(ProgressCommand, ColourOnlyOnATerminalAndNeverWithNoColor) {
    auto on_terminal = [&](const std::string& env) {
        std::string out = dir + ".tty";
        // script gives the program a pseudo-terminal as its output and, with -e, passes on its
        // exit status; the typescript itself goes to /dev/null.
        std::string cmd = "cd '" + dir + "' && env " + env + " TERM=xterm script -qec '" MORZ_PROGRESS_BINARY "' /dev/null >'" +
                          out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::string text = slurp(out);
        std::remove(out.c_str());
        return text;
    };
    EXPECT_NE(on_terminal("").find("\033[1m"), std::string::npos);
    // Searches for the start of any escape sequence, not just bold as above.
    EXPECT_EQ(on_terminal("NO_COLOR=1").find("\033["), std::string::npos);
    EXPECT_NE(on_terminal("NO_COLOR=").find("\033[1m"), std::string::npos);  // set but empty: no effect
    EXPECT_EQ(run("").out.find('\033'), std::string::npos);                  // not a terminal
}

TEST_F(ProgressCommand, TheDocumentsAreOnlyRead) {
    write("SECOND.TXT", document({header(250, "261227 1100", "A0", "E0/5"), line("ABCDE", "ABCDE")}));
    // Taken after SECOND.TXT is written, since a new file would itself change the snapshot.
    auto before = snapshot();
    Ran r = run("--csv");
    EXPECT_EQ(r.status, 0);
    run("--chars-csv");
    run("");
    // Names the directory and a document within it, so DOC.TXT is reached by two routes.
    run(". DOC.TXT --kind letter");
    EXPECT_EQ(snapshot(), before);
    EXPECT_NE(r.out.find("SECOND.TXT,1,2026-12-27T11:00,letter,250,0,5,0,1,5\r\n"), std::string::npos) << r.out;
}
