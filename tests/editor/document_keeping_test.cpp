// Saving keeps the file what it was apart from its text (mode, owner, links, the user's other
// files), never replaces what may not be written, and a load that could not take the whole
// file says so and keeps the original beside it at the first save.
#include "tests/editor/editor_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <filesystem>

#include "src/screen/keyboard.h"

namespace {

constexpr const char* OLD = "OLD TEXT\r\n";

class DocumentKeeping : public EditorTest {
protected:
    struct stat info(const std::string& name) {
        struct stat st {};
        EXPECT_EQ(lstat(path(name).c_str(), &st), 0) << name;
        return st;
    }
    // The document loaded from OLD, a word typed on its line, saved.
    int16_t edit_and_save() {
        start();
        type("NEW");
        press(KEY_F1);  // flushes the view; the menu key does nothing more here
        return document_save();
    }
    static constexpr const char* SAVED = "OLNEWEXT\r\n";
};

TEST_F(DocumentKeeping, ModeAndOwnerStay) {
    m.write_file("DOC.TXT", OLD);
    ASSERT_EQ(chmod(path("DOC.TXT").c_str(), 0600), 0);
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(path("DOC.TXT").c_str(), 1234, 4321), 0);
    }
    ASSERT_EQ(edit_and_save(), 0);
    EXPECT_EQ(m.read_file("DOC.TXT"), SAVED);
    struct stat st = info("DOC.TXT");
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 4321u);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"DOC.TXT"});
}

TEST_F(DocumentKeeping, ANewFileGetsTheUsualMode) {
    mode_t mask = umask(022);
    ASSERT_EQ(edit_and_save(), 0);
    umask(mask);
    EXPECT_EQ(info("DOC.TXT").st_mode & 07777, 0644u);
}

// A document reached through a symbolic link: the link stays and its target gets the text;
// a hard link sees the new text too.
TEST_F(DocumentKeeping, LinksStay) {
    std::filesystem::create_directory(path("real"));
    m.write_file("real/target.txt", OLD);
    ASSERT_EQ(symlink("real/target.txt", path("DOC.TXT").c_str()), 0);
    ASSERT_EQ(link(path("real/target.txt").c_str(), path("OTHER.TXT").c_str()), 0);
    ASSERT_EQ(edit_and_save(), 0);
    EXPECT_TRUE(S_ISLNK(info("DOC.TXT").st_mode));
    EXPECT_EQ(m.read_file("real/target.txt"), SAVED);
    EXPECT_EQ(m.read_file("OTHER.TXT"), SAVED);
    EXPECT_EQ(info("OTHER.TXT").st_nlink, 2u);
    EXPECT_EQ(names(), (std::vector<std::string>{"DOC.TXT", "OTHER.TXT", "real"}));
    std::vector<std::string> beside;
    for (const auto& e : std::filesystem::directory_iterator(path("real"))) beside.push_back(e.path().filename());
    EXPECT_EQ(beside, std::vector<std::string>{"target.txt"});
}

// What may not be replaced is left as it was, with "Not saved!": a file without write
// permission (even for root), a FIFO, a directory. The user's own DOC.$$$ is never touched.
TEST_F(DocumentKeeping, WhatMayNotBeReplacedIsLeftAlone) {
    m.write_file("DOC.$$$", "MINE\r\n");
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"read-only", [&] { m.write_file("DOC.TXT", OLD); chmod(path("DOC.TXT").c_str(), 0444); }},
        {"fifo", [&] { mkfifo(path("DOC.TXT").c_str(), 0644); }},
        {"directory", [&] { std::filesystem::create_directory(path("DOC.TXT")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.make();
        struct stat before = info("DOC.TXT");
        EXPECT_EQ(edit_and_save(), -1);
        struct stat after = info("DOC.TXT");
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(m.read_file("DOC.TXT"), OLD);
        }
        EXPECT_EQ(status_text(58, 10), "Not saved!");
        EXPECT_EQ(names(), (std::vector<std::string>{"DOC.$$$", "DOC.TXT"}));
        EXPECT_EQ(m.read_file("DOC.$$$"), "MINE\r\n");
        std::filesystem::permissions(path("DOC.TXT"), std::filesystem::perms::owner_all);
        std::filesystem::remove_all(path("DOC.TXT"));
    }
}

// A writable document in a directory the user cannot write to is saved in place. Root may
// write any directory, so the save runs as an ordinary user there.
TEST_F(DocumentKeeping, ALockedDirectoryIsSavedInPlace) {
    m.write_file("DOC.TXT", OLD);
    uid_t user = geteuid() == 0 ? 65534 : geteuid();
    ASSERT_EQ(chown(m.files_dir().c_str(), user, gid_t(-1)) == 0 || geteuid() != 0, true);
    ASSERT_EQ(chown(path("DOC.TXT").c_str(), user, gid_t(-1)) == 0 || geteuid() != 0, true);
    ino_t inode = info("DOC.TXT").st_ino;
    ASSERT_EQ(chmod(m.files_dir().c_str(), 0555), 0);
    start();
    type("NEW");
    press(KEY_F1);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(user) != 0) _exit(3);
        _exit(document_save() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(m.files_dir().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(m.read_file("DOC.TXT"), SAVED);
    EXPECT_EQ(info("DOC.TXT").st_ino, inode);
    EXPECT_EQ(names(), std::vector<std::string>{"DOC.TXT"});
}

// A deadly signal during the save removes the scratch file; the save then fails and the old
// file is as it was.
TEST_F(DocumentKeeping, ASignalDuringTheSaveLeavesNoScratchFile) {
    m.write_file("DOC.TXT", OLD);
    pc::File* f = pc::file_open_replacement("DOC.TXT");
    ASSERT_NE(f, nullptr);
    pc::file_puts("HALF", f);
    EXPECT_EQ(names().size(), 2u);  // the scratch file beside it
    pc::file_replacement_cleanup_from_signal();
    EXPECT_EQ(names(), std::vector<std::string>{"DOC.TXT"});
    EXPECT_EQ(pc::file_close(f), -1);
    EXPECT_EQ(m.read_file("DOC.TXT"), OLD);
}

// Loads that do not take the whole file: the status line says so, the first save keeps the
// file as it was as DOC.BAK (replacing an older one), later saves leave that copy alone.
TEST_F(DocumentKeeping, APartialLoadKeepsTheOriginalAtTheFirstSave) {
    std::string many;
    for (int i = 0; i < 12; ++i) many += "L" + std::to_string(i) + "\r\n";
    struct Case {
        const char* what;
        std::string file;
        bool in_part;
    };
    const Case cases[] = {
        {"more lines than the store holds", many, true},
        {"bytes after a Ctrl+Z", std::string("ONE\r\n\x1A\x01\x02 BINARY\r\n"), true},
        {"a line cut at 79", std::string(100, 'X') + "\r\n", true},
        {"a NUL", std::string("A\0B\r\n", 5), true},
        {"no last line end", "ONE\r\nTWO", true},
        {"whole", "ONE\r\nTWO\r\n", false},
        {"a Ctrl+Z at the very end", "ONE\r\n\x1A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (const std::string& n : names()) std::filesystem::remove(path(n));
        line_store.document_lines = 9;
        m.write_file("DOC.TXT", c.file);
        m.write_file("DOC.BAK", "AN OLDER COPY\r\n");
        start();
        EXPECT_EQ(status_text(58, 17), c.in_part ? "Not all loaded!  " : std::string(17, ' '));
        type("Q");
        press(KEY_F3);
        EXPECT_EQ(m.read_file("DOC.BAK"), c.in_part ? c.file : "AN OLDER COPY\r\n");
        EXPECT_NE(m.read_file("DOC.TXT"), c.file);
        EXPECT_EQ(status_text(58, 17), std::string(17, ' '));
        type("R");
        press(KEY_F3);
        EXPECT_EQ(m.read_file("DOC.BAK"), c.in_part ? c.file : "AN OLDER COPY\r\n");
        EXPECT_EQ(names(), (std::vector<std::string>{"DOC.BAK", "DOC.TXT"}));
    }
}

// A NUL is read as a blank, so text typed on its line is saved with the rest of the line.
TEST_F(DocumentKeeping, TextTypedOnALineThatHadANulIsSaved) {
    m.write_file("DOC.TXT", std::string("\0\0\0\0\0\0X\r\n", 9));
    start();
    EXPECT_EQ(stored(0).substr(0, 7), "      X");
    type("AB");
    press(KEY_F3);
    EXPECT_EQ(m.read_file("DOC.TXT"), "  AB  X\r\n");
}

}  // namespace
