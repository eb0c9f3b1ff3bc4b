// End to end with files a careless or hostile user leaves beside the trainer: a FIFO under
// every name the trainer reads, a binary file, 20,000 lines, long lines and NULs, a document
// reached through a symbolic link, a read-only document, a locked directory, a full disk (also
// with the directory locked), a file size limit, a backup link another user planted, and a Text Out file that
// Scranble order can find no word in. Each gives a clear line or the usual behaviour, the
// trainer keeps answering its keys, and nothing is lost. Skips with the reason
// when tmux cannot be used (and a case when the machine does not allow what it needs).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

namespace {

std::string why_not_run() {
    std::string why = tmux_problem();
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    return why;
}

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

bool is_fifo(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

std::string names_in(const std::string& dir) { return shell_output("ls -A " + dir + " | tr '\\n' ' '"); }

// A directory of its own for each case, which everyone may enter, removed at the end.
struct CaseDir {
    std::string top, dir;
    CaseDir() {
        char tmpl[] = "/tmp/morz-hostile-XXXXXX";
        top = mkdtemp(tmpl);
        chmod(top.c_str(), 0755);
        dir = top + "/work";
        mkdir(dir.c_str(), 0755);
    }
    ~CaseDir() {
        umount2(dir.c_str(), MNT_DETACH);
        std::system(("chmod -R u+rwx " + top + " 2>/dev/null; rm -rf " + top).c_str());
    }
};

const std::string OLD = "OLD DOCUMENT LINE\r\n";

struct Case {
    const char* name;
    // Makes the files; returns why the case cannot run here, or "".
    std::function<std::string(const std::string& dir)> prepare;
    const char* run_as;   // a prefix of the command (another user), or ""
    std::vector<std::string> first;  // shown once the trainer has started
    const char* keys;     // then typed
    // Shown after the keys, or with a leading "!" gone (and "Esc: Abort Trainer" is not: no test runs).
    std::vector<std::string> shows;
    std::function<void(const std::string& dir)> check;
};

std::string many_lines() {
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "LINE " + std::to_string(i) + "\r\n";
    return s;
}

std::string binary() {
    std::string s = "TEXT BEFORE\r\n";
    for (int i = 0; i < 1 << 20; ++i) s += char((i * 131 + 7) & 0xFF);
    return s;
}

// 4000 bytes, as the document of the audit's full disk.
std::string hundred_lines() {
    std::string s;
    for (int i = 0; i < 100; ++i) s += std::string(3 - std::to_string(i).size(), '0') + std::to_string(i) + " THE QUICK BROWN FOX JUMPS OVER IT.\r\n";
    return s;
}

const std::string LONG_AND_NUL = std::string(120, 'L') + "\r\n" + std::string("A\0B\r\n", 5);

const Case CASES[] = {
    {"fifos", [](const std::string& d) {
         for (const char* n : {"DOC.TXT", "MORZ.INI", "rufzfile.dta"}) mkfifo((d + "/" + n).c_str(), 0644);
         return std::string();
     }, "", {"RR Off", "AS On "}, "X F3", {"Not saved!"}, [](const std::string& d) {
         EXPECT_TRUE(is_fifo(d + "/DOC.TXT"));
         EXPECT_TRUE(is_fifo(d + "/MORZ.INI"));
         EXPECT_EQ(names_in(d), "DOC.TXT MORZ.INI rufzfile.dta ");
     }},
    {"binary", [](const std::string& d) { write(d + "/DOC.TXT", binary()); return std::string(); },
     "", {"Not all loaded!"}, "X F3", {"F3:Save", "!Not all loaded!"}, [](const std::string& d) {
         EXPECT_EQ(file_text(d + "/DOC.BAK"), binary());
         std::string saved = file_text(d + "/DOC.TXT");
         EXPECT_EQ(saved.substr(0, 13), "TEXT BEFORE\r\n");
         EXPECT_NE(saved.find('X'), std::string::npos);
     }},
    {"20000 lines", [](const std::string& d) { write(d + "/DOC.TXT", many_lines()); return std::string(); },
     "", {"Not all loaded!"}, "X F3", {"F3:Save", "!Not all loaded!"}, [](const std::string& d) {
         EXPECT_EQ(file_text(d + "/DOC.BAK"), many_lines());
         EXPECT_EQ(file_text(d + "/DOC.TXT").size(), many_lines().find("LINE 13101\r\n"));
     }},
    {"long lines and a NUL", [](const std::string& d) { write(d + "/DOC.TXT", LONG_AND_NUL); return std::string(); },
     "", {"Not all loaded!"}, "X F3", {"F3:Save", "!Not all loaded!"}, [](const std::string& d) {
         EXPECT_EQ(file_text(d + "/DOC.BAK"), LONG_AND_NUL);
         EXPECT_EQ(file_text(d + "/DOC.TXT"), std::string(79, 'L') + "\r\nA X\r\n");  // the NUL a blank
     }},
    {"symbolic link", [](const std::string& d) {
         mkdir((d + "/real").c_str(), 0755);
         write(d + "/real/doc.txt", OLD);
         return symlink("real/doc.txt", (d + "/DOC.TXT").c_str()) == 0 ? "" : "no symbolic link";
     }, "", {}, "X F3", {"F3:Save"}, [](const std::string& d) {
         struct stat st {};
         EXPECT_TRUE(lstat((d + "/DOC.TXT").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
         EXPECT_EQ(file_text(d + "/real/doc.txt"), "OLX DOCUMENT LINE\r\n");
         EXPECT_EQ(names_in(d + "/real"), "doc.txt ");
     }},
    {"read-only", [](const std::string& d) {
         write(d + "/DOC.TXT", OLD);
         chmod((d + "/DOC.TXT").c_str(), 0444);
         return std::string();
     }, "", {}, "X F3", {"Not saved!"}, [](const std::string& d) {
         EXPECT_EQ(file_text(d + "/DOC.TXT"), OLD);
         EXPECT_EQ(names_in(d), "DOC.TXT ");
     }},
    {"locked directory", [](const std::string& d) {
         write(d + "/DOC.TXT", OLD);
         if (geteuid() == 0 && std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups test -x " +
                                            std::string(MORZ_BINARY) + " 2>/dev/null").c_str()) != 0)
             return std::string("another user cannot run the trainer from where it is built");
         if (geteuid() == 0 && (chown(d.c_str(), 65534, 65534) != 0 || chown((d + "/DOC.TXT").c_str(), 65534, 65534) != 0))
             return std::string("cannot give the directory to another user");
         chmod(d.c_str(), 0555);
         return std::string();
     }, "setpriv --reuid=65534 --regid=65534 --clear-groups ", {}, "X F3", {"F3:Save"}, [](const std::string& d) {
         EXPECT_EQ(file_text(d + "/DOC.TXT"), "OLX DOCUMENT LINE\r\n");
         EXPECT_EQ(names_in(d), "DOC.TXT ");
     }},
    {"full disk", [](const std::string& d) {
         if (mount("tmpfs", d.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) return std::string("no tmpfs can be mounted here");
         write(d + "/DOC.TXT", OLD);
         std::system(("dd if=/dev/zero of=" + d + "/FILLER bs=4k 2>/dev/null").c_str());
         return std::string();
     }, "", {}, "X F3", {"Not saved!"}, [](const std::string& d) {
         EXPECT_EQ(file_text(d + "/DOC.TXT"), OLD);
         EXPECT_EQ(names_in(d), "DOC.TXT FILLER ");
     }},
    {"a backup link planted by another user", [](const std::string& d) {
         write(d + "/DOC.TXT", LONG_AND_NUL);
         write(d + "/../victim", "MINE\n");
         if (geteuid() != 0) return std::string("only root can plant another user's link");
         if (symlink("../victim", (d + "/DOC.BAK").c_str()) != 0 || lchown((d + "/DOC.BAK").c_str(), 65534, 65534) != 0)
             return std::string("no symbolic link");
         return std::string();
     }, "", {"Not all loaded!"}, "X F3", {"Not saved! Link owner"}, [](const std::string& d) {
         EXPECT_EQ(file_text(d + "/../victim"), "MINE\n");
         EXPECT_EQ(file_text(d + "/DOC.TXT"), LONG_AND_NUL);
         struct stat st {};
         EXPECT_TRUE(lstat((d + "/DOC.BAK").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
     }},
    {"a locked directory on a full disk", [](const std::string& d) {
         if (geteuid() == 0 && std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups test -x " +
                                            std::string(MORZ_BINARY) + " 2>/dev/null").c_str()) != 0)
             return std::string("another user cannot run the trainer from where it is built");
         if (mount("tmpfs", d.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) return std::string("no tmpfs can be mounted here");
         write(d + "/DOC.TXT", hundred_lines());
         if (geteuid() == 0 && chown((d + "/DOC.TXT").c_str(), 65534, 65534) != 0) return std::string("cannot give the file away");
         std::system(("dd if=/dev/zero of=" + d + "/FILLER bs=4k 2>/dev/null").c_str());
         chmod(d.c_str(), 0555);
         return std::string();
     }, "setpriv --reuid=65534 --regid=65534 --clear-groups ", {}, "Q R Z F2 F2 F3", {"Not saved! Disk full"},
     [](const std::string& d) {
         EXPECT_EQ(file_text(d + "/DOC.TXT"), hundred_lines());
         EXPECT_EQ(names_in(d), "DOC.TXT FILLER ");
     }},
    {"a file size limit", [](const std::string& d) {
         write(d + "/DOC.TXT", hundred_lines());
         return std::string();
     }, "prlimit --fsize=4000 ", {}, "Q R Z F2 F2 F3", {"Not saved! Disk full"}, [](const std::string& d) {
         EXPECT_EQ(file_text(d + "/DOC.TXT"), hundred_lines());
         EXPECT_EQ(names_in(d), "DOC.TXT ");
     }},
    {"Scranble order on a file of no reachable word", [](const std::string& d) {
         // 1001 bytes: every jump (to bytes 10b + 0, 1, 2, 3, 5, 10) lands in a run of blanks.
         std::string s;
         for (int i = 0; i < 100; ++i) s += "       AB ";
         write(d + "/AB.TXT", s + " ");
         return std::string();
         // E0/0, the empty test's check, shows the run is over: S200 shows before it as well.
     }, "", {}, "F1 Up Right Right Enter Enter", {"S200", "E0/0"}, [](const std::string& d) {
         EXPECT_EQ(names_in(d), "AB.TXT ");
     }},
};

}  // namespace

TEST(EndToEnd, HostileFilesLoseNothingAndKeepTheTrainerAnswering) {
    std::string why = why_not_run();
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        CaseDir where;
        std::string cannot = c.prepare(where.dir);
        if (!cannot.empty()) {
            std::printf("[ SKIPPED  ] case \"%s\": %s\n", c.name, cannot.c_str());
            continue;
        }
        // An ordinary user is one already; a limit applies to anyone.
        std::string run_as = geteuid() == 0 || std::string(c.run_as).rfind("prlimit", 0) == 0 ? c.run_as : "";
        TmuxSession t(80, 25, "cd " + where.dir + " && MORZ_AUDIO=none " + run_as + MORZ_BINARY + " doc");
        ASSERT_TRUE(t.wait_shows("DOC.TXT", 30)) << t.capture();
        for (const std::string& text : c.first) EXPECT_TRUE(t.wait_shows(text, 10)) << t.capture();
        t.keys_one_by_one(c.keys);
        EXPECT_TRUE(t.wait_for([&](const std::string& s) {
            for (const std::string& text : c.shows) {
                bool gone = text[0] == '!';
                if ((s.find(gone ? text.substr(1) : text) == std::string::npos) != gone) return false;
            }
            return s.find("Esc: Abort Trainer") == std::string::npos;
        }, 60)) << t.capture();
        // Still answering: the menu opens and F10 quits.
        t.keys_one_by_one("F1");
        ASSERT_TRUE(t.wait_shows("MOR trainer", 60)) << t.capture();
        t.keys_one_by_one("F10");
        ASSERT_TRUE(t.wait_exit(20)) << t.capture();
        EXPECT_EQ(t.file("status"), "0\n");
        std::string errors = t.file("stderr");
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
        c.check(where.dir);
    }
}
