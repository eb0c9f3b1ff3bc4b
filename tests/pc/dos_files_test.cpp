// DOS files as the C runtime's text and binary modes give them, in the current directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/test/test_machine.h"

namespace {
std::string read_all(const char* name, const char* mode) {
    pc::File* f = pc::file_open(name, mode);
    if (!f) return "<none>";
    std::string s;
    for (int c; (c = pc::file_getc(f)) >= 0;) s.push_back(char(c));
    pc::file_close(f);
    return s;
}
}  // namespace

TEST(DosFiles, TextModeReading) {
    pc::TestMachine m;
    pc::install(&m);
    m.write_file("a.txt", std::string("one\r\ntwo\rthree\n\xB3\xC4\0x\r\n\x1Arest", 26));
    EXPECT_EQ(read_all("a.txt", "r"), std::string("one\ntwo\rthree\n\xB3\xC4\0x\n", 19));
    EXPECT_EQ(read_all("a.txt", "rb").size(), 26u);
    m.write_file("b.txt", "end\r");  // a CR at the very end stays
    EXPECT_EQ(read_all("b.txt", "r"), "end\r");
}

TEST(DosFiles, TextModeWritingAndNames) {
    pc::TestMachine m;
    pc::install(&m);
    pc::File* f = pc::file_open("New.Txt", "w");
    ASSERT_NE(f, nullptr);
    pc::file_printf(f, "%s\n%d\n", "a\xF9", -1);
    EXPECT_EQ(pc::file_close(f), 0);
    EXPECT_EQ(m.read_file("New.Txt"), "a\xF9\r\n-1\r\n");  // created as spelt
    EXPECT_EQ(read_all("NEW.TXT", "r"), "a\xF9\n-1\n");      // found without regard to case
    f = pc::file_open("new.txt", "w");                      // rewrites the same file
    pc::file_puts("x\n", f);
    pc::file_close(f);
    EXPECT_EQ(m.read_file("New.Txt"), "x\r\n");
    EXPECT_FALSE(m.file_exists("new.txt"));
    EXPECT_EQ(read_all("missing.txt", "r"), "<none>");
    EXPECT_EQ(pc::file_open("../escape.txt", "w"), nullptr);  // only names of the current directory
    EXPECT_EQ(pc::file_open("/tmp/x", "r"), nullptr);
}

TEST(DosFiles, RenameReplacesAndFindListsByPattern) {
    pc::TestMachine m;
    pc::install(&m);
    m.write_file("DOC.TXT", "old");
    m.write_file("doc.new", "new");
    m.write_file("other.dta", "");
    EXPECT_EQ(pc::file_rename("DOC.NEW", "doc.txt"), 0);
    EXPECT_EQ(m.read_file("DOC.TXT"), "new");
    EXPECT_FALSE(m.file_exists("doc.new"));
    pc::FindData fd{};
    std::vector<std::string> names;
    for (int r = pc::find_first("*.TXT", fd); r == 0; r = pc::find_next(fd)) names.push_back(fd.name);
    pc::find_close(fd);
    EXPECT_EQ(names, std::vector<std::string>{"DOC.TXT"});
    EXPECT_EQ(pc::find_first("?????.d*", fd), 0);
    EXPECT_STREQ(fd.name, "other.dta");
    pc::find_close(fd);
}

// Wildcards as DOS has them, and a pattern of many stars against a long name, which a matcher
// that tries every split of the name for every star would take years to answer.
TEST(DosFiles, WildcardsMatchAndManyStarsAnswerAtOnce) {
    pc::TestMachine m;
    pc::install(&m);
    const std::string long_name(200, 'a');
    for (const std::string& name : {std::string("README"), std::string("a.b.txt"), long_name})
        m.write_file(name, "");
    struct Case {
        std::string pattern;
        std::vector<std::string> names;  // sorted
    };
    const Case cases[] = {
        {"readme.*", {"README"}},          {"READ?E.?", {"README"}},   {"*.TXT", {"a.b.txt"}},
        {"a.*.t?t", {"a.b.txt"}},          {"?", {}},                  {"README?", {}},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", {}},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a", {long_name}},
    };
    for (const Case& c : cases) {
        pc::FindData fd{};
        std::vector<std::string> names;
        for (int r = pc::find_first(c.pattern.c_str(), fd, 0); r == 0; r = pc::find_next(fd)) names.push_back(fd.name);
        pc::find_close(fd);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names) << c.pattern;
    }
}

// Only regular files open: a FIFO (which would wait for a writer for ever), a device reached
// through a link, and a directory are files that cannot be opened, in every mode.
TEST(DosFiles, OnlyRegularFilesOpen) {
    pc::TestMachine m;
    pc::install(&m);
    std::string dir = m.files_dir();
    ASSERT_EQ(mkfifo((dir + "/PIPE.TXT").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "/ZERO.TXT").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/DIR.TXT").c_str(), 0755), 0);
    for (const char* name : {"PIPE.TXT", "ZERO.TXT", "DIR.TXT"}) {
        for (const char* mode : {"r", "rb", "r+b", "w", "a"}) {
            pc::File* f = pc::file_open(name, mode);
            EXPECT_EQ(f, nullptr) << name << " " << mode;
            if (f) pc::file_close(f);
        }
    }
    struct stat st {};
    ASSERT_EQ(lstat((dir + "/PIPE.TXT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A link to a regular file still opens.
    m.write_file("REAL.TXT", "text\r\n");
    ASSERT_EQ(symlink("REAL.TXT", (dir + "/LINK.TXT").c_str()), 0);
    EXPECT_EQ(read_all("LINK.TXT", "r"), "text\n");
}
