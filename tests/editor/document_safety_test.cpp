// What another user, another trainer or the end of the program can do to the document and the
// settings file: links planted in a shared directory lead nowhere, another program's version is
// kept, a second trainer is told, an ended program keeps its unsaved text, saves cut short are
// settled at the next start, and the file keeps its ACL and extended attributes.
#include "tests/editor/editor_fixture.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "src/editor/document_claim.h"
#include "src/screen/keyboard.h"
#include "src/screen/windows.h"
#include "src/shared/main_screen_state.h"
#include "src/startup/program_state.h"
#include "tests/support/bios_keys.h"
#include "tests/support/trainer_run.h"

namespace {

constexpr const char* OLD = "OLD TEXT\r\n";
constexpr const char* SAVED = "OLNEWEXT\r\n";
constexpr uid_t OTHER = 1234;  // another user, who owns what he leaves in the directory

class DocumentSafety : public EditorTest {
protected:
    // A link of the other user (only root can give it to him).
    bool others_link(const std::string& to, const std::string& name) {
        return symlink(to.c_str(), path(name).c_str()) == 0 && lchown(path(name).c_str(), OTHER, OTHER) == 0;
    }
    void edit() {
        start();
        type("NEW");
        press(KEY_F1);  // flushes the view
    }
    static bool root() { return geteuid() == 0; }
};

#define NEED_ROOT() \
    if (!root()) GTEST_SKIP() << "only root can give files to another user"

// A partial load makes the first save keep the original as DOC.BAK. A DOC.BAK that is another
// user's link is not written through: the save is refused and says why; the user's own link
// at DOC.BAK is replaced by the copy itself. The file the link leads to is untouched.
TEST_F(DocumentSafety, ABackupIsNeverWrittenThroughALink) {
    NEED_ROOT();
    const std::string partial("A\0B\r\n", 5);
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "own link" : "another user's link");
        SetUp();
        for (const std::string& n : names()) std::filesystem::remove(path(n));
        m.write_file("victim.rc", "MINE\n");
        m.write_file("DOC.TXT", partial);
        if (own) {
            ASSERT_EQ(symlink("victim.rc", path("DOC.BAK").c_str()), 0);
        } else {
            ASSERT_TRUE(others_link("victim.rc", "DOC.BAK"));
        }
        start();
        type("Q");
        EXPECT_EQ(press(KEY_F3), 0);
        EXPECT_EQ(m.read_file("victim.rc"), "MINE\n");
        struct stat st {};
        ASSERT_EQ(lstat(path("DOC.BAK").c_str(), &st), 0);
        if (own) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(m.read_file("DOC.BAK"), partial);
            EXPECT_EQ(m.read_file("DOC.TXT"), "A Q\r\n");
        } else {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            EXPECT_EQ(m.read_file("DOC.TXT"), partial);
            EXPECT_EQ(status_text(58, 21), "Not saved! Link owner");
        }
    }
}

// The document through a link: followed only when the link and the file it leads to are the
// user's (or root's). Otherwise neither read nor saved, and the status line says why.
TEST_F(DocumentSafety, ADocumentLinkIsFollowedOnlyWhenItAndItsFileAreTrusted) {
    NEED_ROOT();
    struct Case {
        const char* what;
        uid_t link_owner, file_owner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link to the user's file", OTHER, 0, false},
        {"the user's link to another user's file", 0, OTHER, false},
        {"the user's link to his own file", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (const std::string& n : names()) std::filesystem::remove(path(n));
        m.write_file("profile", OLD);
        ASSERT_EQ(chown(path("profile").c_str(), c.file_owner, c.file_owner), 0);
        ASSERT_EQ(symlink("profile", path("DOC.TXT").c_str()), 0);
        ASSERT_EQ(lchown(path("DOC.TXT").c_str(), c.link_owner, c.link_owner), 0);
        edit();
        EXPECT_EQ(stored(0).substr(0, 8), c.followed ? "OLNEWEXT" : "  NEW   ");
        if (!c.followed) {
            EXPECT_EQ(status_text(58, 20), "Link owner: not read");
        }
        EXPECT_EQ(document_save(), c.followed ? 0 : -1);
        EXPECT_EQ(m.read_file("profile"), c.followed ? SAVED : OLD);
        if (!c.followed) {
            EXPECT_EQ(status_text(58, 21), "Not saved! Link owner");
        }
        EXPECT_EQ(names(), (std::vector<std::string>{"DOC.TXT", "profile"}));
    }
}

// MORZ.INI as another user's link: not read (the defaults hold) and not written through; the
// first setting that cannot be kept is said once on the status line.
TEST_F(DocumentSafety, TheSettingsFileIsNotReadOrWrittenThroughAnotherUsersLink) {
    NEED_ROOT();
    m.write_file("theirs", "ABCDEF\n0\n");
    ASSERT_TRUE(others_link("theirs", "MORZ.INI"));
    read_settings_file();
    apply_key_alias();
    EXPECT_STREQ(settings.key_alias, "?/,.=*");
    EXPECT_EQ(settings.auto_space, -1);
    write_settings_file();
    EXPECT_EQ(m.read_file("theirs"), "ABCDEF\n0\n");
    EXPECT_EQ(status_text(58, 19), "MORZ.INI not saved!");
}

// A read-only MORZ.INI: a changed setting is said once, and the file stays as it was.
TEST_F(DocumentSafety, AReadOnlySettingsFileIsSaidOnce) {
    m.write_file("MORZ.INI", "?/,.=*\n1\n");
    ASSERT_EQ(chmod(path("MORZ.INI").c_str(), 0444), 0);
    settings.auto_space = 0;
    write_settings_file();
    EXPECT_EQ(status_text(58, 19), "MORZ.INI not saved!");
    screen_put_text(int16_t(rows() - 1), 58, "                   ", ATTR_NORMAL);
    write_settings_file();
    EXPECT_EQ(status_text(58, 19), std::string(19, ' '));
    EXPECT_EQ(m.read_file("MORZ.INI"), "?/,.=*\n1\n");
    ASSERT_EQ(chmod(path("MORZ.INI").c_str(), 0644), 0);
    write_settings_file();
    EXPECT_EQ(m.read_file("MORZ.INI"), "?/,.=*\r\n0\r\n");
}

// Another program wrote the document after it was loaded: the save keeps that version as
// DOC.BAK and says so. Saving again (nothing new on disk) leaves DOC.BAK alone.
TEST_F(DocumentSafety, AVersionWrittenByAnotherProgramIsKeptAsTheBackup) {
    m.write_file("DOC.TXT", OLD);
    edit();
    m.write_file("DOC.TXT", "THE OTHER TRAINER'S TEST\r\n");
    EXPECT_EQ(document_save(), 0);
    EXPECT_EQ(m.read_file("DOC.BAK"), "THE OTHER TRAINER'S TEST\r\n");
    EXPECT_EQ(m.read_file("DOC.TXT"), SAVED);
    EXPECT_EQ(status_text(58, 20), "Other copy kept: BAK");
    m.write_file("DOC.BAK", "KEPT\r\n");
    EXPECT_EQ(document_save(), 0);
    EXPECT_EQ(m.read_file("DOC.BAK"), "KEPT\r\n");
    EXPECT_EQ(status_text(58, 20), std::string(20, ' '));
    // A file that did not exist at the start and does now is another program's too.
    SetUp();
    std::filesystem::remove(path("DOC.TXT"));
    std::filesystem::remove(path("DOC.BAK"));
    start();
    m.write_file("DOC.TXT", "MADE MEANWHILE\r\n");
    type("X");
    press(KEY_F3);
    EXPECT_EQ(m.read_file("DOC.BAK"), "MADE MEANWHILE\r\n");
}

// A document another trainer has open, opened only to be read: never saved over.
TEST_F(DocumentSafety, ADocumentOpenedOnlyToBeReadIsNotSaved) {
    m.write_file("DOC.TXT", OLD);
    std::strcpy(document_file.read_only_name, "DOC.TXT");
    edit();
    EXPECT_EQ(document_save(), -1);
    EXPECT_EQ(m.read_file("DOC.TXT"), OLD);
    EXPECT_EQ(status_text(58, 17), "Not saved! In use");
}

// Two trainers on one document: the second is told at start-up; N opens it only to be read
// (a save is refused and says so), Y opens it anyway. The lock goes with the program's end.
TEST_F(DocumentSafety, ASecondTrainerOnALockedDocumentIsToldAndAsked) {
    for (char answer : {'N', 'Y'}) {
        SCOPED_TRACE(answer);
        pc::TestMachine t;
        t.write_file("DOC.TXT", OLD);
        int other = open((t.files_dir() + "/DOC.TXT").c_str(), O_RDONLY);  // the first trainer's lock
        ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        t.key_at(1'000'000'000, uint8_t(answer));
        t.key_at(6'000'000'000, uint8_t('Z'));
        t.key_at(6'100'000'000, bios_keys::F3);
        t.key_at(6'200'000'000, bios_keys::F1);
        t.key_at(6'300'000'000, bios_keys::F10);
        EXPECT_EQ(run_trainer(t, {"doc"}, false), 0);
        EXPECT_NE(t.console.find("DOC.TXT is open in another trainer. Open it anyway (Y), or only to read (N)? " +
                                 std::string(1, answer) + "\n"),
                  std::string::npos)
            << t.console;
        std::string saved = t.read_file("DOC.TXT");
        if (answer == 'N') {
            EXPECT_EQ(saved, OLD);
            EXPECT_STREQ(document_file.read_only_name, "DOC.TXT");
        } else {
            EXPECT_NE(saved.find('Z'), std::string::npos) << saved;
        }
        close(other);
    }
    // The trainer's own lock is gone when it ends.
    pc::TestMachine t;
    t.write_file("DOC.TXT", OLD);
    EXPECT_EQ(run_trainer(t, {"doc"}), 0);
    EXPECT_EQ(t.console.find("another trainer"), std::string::npos);
    int probe = open((t.files_dir() + "/DOC.TXT").c_str(), O_RDONLY);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0) << "a lock left behind";
    close(probe);
    trainer_fixture::install(m);
}

// The program ended from outside (its terminal closed, a kill): a text not saved goes to
// DOC.SAV beside the document (or the first free DOC.SA1...), never over a file, with the
// document's mode; the document stays as it was. Nothing is written when nothing changed.
TEST_F(DocumentSafety, AnEndFromOutsideKeepsTheUnsavedTextBesideTheDocument) {
    struct Case {
        const char* what;
        bool typed;
        bool sav_exists;
    };
    const Case cases[] = {{"typed", true, false}, {"DOC.SAV is the user's", true, true}, {"nothing typed", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (const std::string& n : names()) std::filesystem::remove(path(n));
        m.write_file("DOC.TXT", OLD);
        ASSERT_EQ(chmod(path("DOC.TXT").c_str(), 0640), 0);
        if (c.sav_exists) m.write_file("DOC.SAV", "MINE\r\n");
        m.keyboard().clear();  // the key of the case before, never read
        start();
        if (c.typed) type("NEW");  // on screen only: the view is not flushed yet
        m.cancel_end();
        m.request_end(SIGHUP);
        try {
            press('X');
            ADD_FAILURE() << "the program went on";
        } catch (const pc::ProgramExit& e) {
            EXPECT_EQ(e.status, 128 + SIGHUP);
        }
        EXPECT_EQ(m.read_file("DOC.TXT"), OLD);
        const char* kept = c.sav_exists ? "DOC.SA1" : "DOC.SAV";
        if (c.sav_exists) {
            EXPECT_EQ(m.read_file("DOC.SAV"), "MINE\r\n");
        }
        if (c.typed) {
            EXPECT_EQ(m.read_file(kept), SAVED);
            struct stat st {};
            ASSERT_EQ(stat(path(kept).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        } else {
            EXPECT_EQ(names(), std::vector<std::string>{"DOC.TXT"});
        }
    }
}

// With a window over the editor (the menu), the lines were stored when it opened: the end
// keeps them, not the window's cells.
TEST_F(DocumentSafety, AnEndWithTheMenuOpenKeepsTheStoredLines) {
    m.write_file("DOC.TXT", OLD);
    edit();
    window_show(main_screen.menu_window, 1, 5);
    m.cancel_end();
    m.request_end(SIGTERM);
    EXPECT_THROW(pc::idle(1000), pc::ProgramExit);
    EXPECT_EQ(m.read_file("DOC.SAV"), SAVED);
}

// Start-up settles what ended programs left: a scratch file of a save cut short holding
// another text than the document is kept as DOC.SAV, one holding nothing new is removed, one
// still in use by a live save is left alone; a recovery file newer than the document is named.
TEST_F(DocumentSafety, StartUpSettlesSavesCutShort) {
    m.write_file("DOC.TXT", OLD);
    m.write_file(".DOC.TXT.aB3dE5", "HALF OF A NEW TE");
    m.write_file(".DOC.TXT.zz0000", "");
    m.write_file(".DOC.TXT.same00", OLD);
    m.write_file(".MORZ.INI.qq1234", "?/,.=*\n");
    m.write_file(".DOC.TXT.live00", "A SAVE UNDER WAY");
    timeval past[2] = {{1000000, 0}, {1000000, 0}};
    for (const char* n : {".DOC.TXT.aB3dE5", ".DOC.TXT.zz0000", ".DOC.TXT.same00", ".MORZ.INI.qq1234", ".DOC.TXT.live00"})
        ASSERT_EQ(utimes(path(n).c_str(), past), 0);
    timeval before[2] = {{500000, 0}, {500000, 0}};  // saved before the save that was cut short
    ASSERT_EQ(utimes(path("DOC.TXT").c_str(), before), 0);
    int live = open(path(".DOC.TXT.live00").c_str(), O_RDONLY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    document_claim();
    close(live);
    EXPECT_EQ(m.read_file("DOC.SAV"), "HALF OF A NEW TE");
    EXPECT_EQ(names(), (std::vector<std::string>{".DOC.TXT.live00", "DOC.SAV", "DOC.TXT"}));
    for (const char* line : {"A save cut short left .DOC.TXT.aB3dE5: kept as DOC.SAV.\n",
                             "A save cut short left .DOC.TXT.zz0000: removed.\n",
                             "A save cut short left .DOC.TXT.same00: removed.\n",
                             "A save cut short left .MORZ.INI.qq1234: removed.\n",
                             "DOC.SAV keeps a text of DOC.TXT not saved when the trainer was ended.\n"})
        EXPECT_NE(m.console.find(line), std::string::npos) << line << m.console;
    // Once the document is saved after it, the recovery file is no longer named.
    m.console.clear();
    m.write_file("DOC.TXT", SAVED);
    document_claim();
    EXPECT_EQ(m.console.find("keeps a text"), std::string::npos) << m.console;
}

// A document with a named user's ACL entry and an extended attribute keeps both, and its mode
// (the group gains nothing).
TEST_F(DocumentSafety, TheACLAndExtendedAttributesStay) {
    m.write_file("DOC.TXT", OLD);
    ASSERT_EQ(chmod(path("DOC.TXT").c_str(), 0640), 0);
    acl_t acl = acl_from_text("u::rw-,u:1234:rw-,g::r--,m::rw-,o::---");
    ASSERT_NE(acl, nullptr);
    if (acl_set_file(path("DOC.TXT").c_str(), ACL_TYPE_ACCESS, acl) != 0) {
        acl_free(acl);
        GTEST_SKIP() << "the file system has no ACLs";
    }
    acl_free(acl);
    bool xattrs = setxattr(path("DOC.TXT").c_str(), "user.origin", "lesson 4", 8, 0) == 0;
    struct stat before {};
    ASSERT_EQ(stat(path("DOC.TXT").c_str(), &before), 0);
    edit();
    ASSERT_EQ(document_save(), 0);
    EXPECT_EQ(m.read_file("DOC.TXT"), SAVED);
    struct stat after {};
    ASSERT_EQ(stat(path("DOC.TXT").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file, with the old one's permissions
    EXPECT_EQ(after.st_mode, before.st_mode);
    acl_t now = acl_get_file(path("DOC.TXT").c_str(), ACL_TYPE_ACCESS);
    ASSERT_NE(now, nullptr);
    char* text = acl_to_any_text(now, nullptr, ',', TEXT_ABBREVIATE);
    EXPECT_STREQ(text, "u::rw-,u:1234:rw-,g::r--,m::rw-,o::---");
    acl_free(text);
    acl_free(now);
    if (xattrs) {
        char value[16] = {};
        EXPECT_EQ(getxattr(path("DOC.TXT").c_str(), "user.origin", value, sizeof value), 8);
        EXPECT_STREQ(value, "lesson 4");
    }
}

// Another user's file that everyone may write, saved by a user of another group: the new file
// is his and of his group, which gets no rights (it had none on the old file); others keep theirs.
TEST_F(DocumentSafety, AGroupThatCannotBeKeptGainsNothing) {
    NEED_ROOT();
    constexpr uid_t USER = 65534;
    m.write_file("DOC.TXT", OLD);
    ASSERT_EQ(chown(path("DOC.TXT").c_str(), OTHER, OTHER), 0);
    ASSERT_EQ(chmod(path("DOC.TXT").c_str(), 0666), 0);
    ASSERT_EQ(chown(m.files_dir().c_str(), USER, USER), 0);
    edit();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(USER) != 0 || setuid(USER) != 0) _exit(3);
        _exit(document_save() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    chown(m.files_dir().c_str(), 0, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st {};
    ASSERT_EQ(stat(path("DOC.TXT").c_str(), &st), 0);
    EXPECT_EQ(m.read_file("DOC.TXT"), SAVED);
    EXPECT_EQ(st.st_gid, USER);
    EXPECT_EQ(st.st_mode & 0777, 0606u);
}

}  // namespace
