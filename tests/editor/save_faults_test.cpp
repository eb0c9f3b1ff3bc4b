// Failure injection for the save and print paths: each path (the document's save, the backup of
// a partly loaded document, the settings file, the text kept when the program is ended, a print
// to a file) meets each fault (no space, no inode, permission denied, a link in the way) on a
// small tmpfs of its own. A failed save leaves every file byte for byte as it was and no file
// behind, and says so; a failed print is a printer I/O error. Needs root (for the mounts and to
// act as another user).
#include "tests/editor/editor_fixture.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>

#include "pc/host/host_printer.h"
#include "src/screen/keyboard.h"

namespace {

constexpr uid_t USER = 65534;  // the user who saves, where root would pass every permission
constexpr uid_t OTHER = 1234;  // the user who left a link

std::string document_of_100_lines() {
    std::string s;
    for (int i = 0; i < 100; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%03d THE QUICK BROWN FOX JUMPS OVER IT.\r\n", i);
        s += line;
    }
    return s;  // 4000 bytes
}

struct Fault {
    const char* what;
    const char* mount_options;
    bool as_user;  // in a directory of root's that the user cannot write, his document in it
    std::function<void(const std::string& dir)> make;  // after the files are there
    // Written in place where it needs no more room than the file has: such a write succeeds.
    bool room_in_place = false;
    bool link = false;
};

void fill_space(const std::string& dir) {
    int fd = open((dir + "/FILLER").c_str(), O_WRONLY | O_CREAT, 0644);
    char block[4096] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    while (write(fd, block, 1) > 0) {
    }
    close(fd);
}

// As the audit found it: no inode left, and the disk full as well.
void fill_inodes(const std::string& dir) {
    fill_space(dir);
    for (int i = 0;; ++i) {
        int fd = open((dir + "/I" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) break;
        close(fd);
    }
}

const Fault FAULTS[] = {
    {"no space", "size=64k", false, fill_space},
    {"no inode", "size=256k,nr_inodes=12", false, fill_inodes},
    {"no space in a locked directory", "size=64k", true, fill_space, true},
    {"permission denied", "size=256k", true, [](const std::string& d) {
         for (const char* n : {"DOC.TXT", "MORZ.INI", "DOC.BAK", "PRINT.OUT"}) chmod((d + "/" + n).c_str(), 0444);
     }},
    {"a link in the way", "size=256k", false, [](const std::string& d) {
         for (const char* n : {"DOC.TXT", "MORZ.INI", "DOC.BAK", "PRINT.OUT"}) {
             std::string p = d + "/" + n, real = d + "/real-" + n;
             std::filesystem::rename(p, real);
             symlink(real.c_str(), p.c_str());
             lchown(p.c_str(), OTHER, OTHER);
         }
     }, false, true},
};

std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename();
        if (e.is_symlink()) {
            files[name] = "-> " + std::filesystem::read_symlink(e.path()).string();
        } else if (name != "FILLER") {
            std::ifstream in(e.path(), std::ios::binary);
            files[name] = std::string(std::istreambuf_iterator<char>(in), {});
        } else {
            files[name] = "";
        }
    }
    return files;
}

class SaveFaults : public EditorTest {
protected:
    std::string dir() { return m.files_dir(); }
    void TearDown() override { umount2(dir().c_str(), MNT_DETACH); }

    // The files a case starts with, on a new tmpfs; the fault made; the path run (as the
    // user where the fault asks for it): its result is 0 when the path reported the failure.
    // What a path may leave: a backup that holds the document as it was (a copy kept, the
    // document's own save failing after it), a new file that is not reached through a link.
    void run_case(const Fault& f, const std::function<int()>& path, bool partial = false,
                  const std::string& may_make = "", const std::string& written = "") {
        umount2(dir().c_str(), MNT_DETACH);
        ASSERT_EQ(mount("tmpfs", dir().c_str(), "tmpfs", 0, (std::string(f.mount_options) + ",mode=0755").c_str()), 0);
        m.write_file("DOC.TXT", partial ? std::string("A\0B\r\n", 5) + document_of_100_lines() : document_of_100_lines());
        m.write_file("MORZ.INI", "?/,.=*\r\n1\r\n");
        m.write_file("DOC.BAK", "AN OLDER COPY\r\n");
        m.write_file("PRINT.OUT", std::string(4096, 'P'));  // its page full: a byte more needs room
        if (f.as_user) {
            for (const char* n : {"DOC.TXT", "MORZ.INI", "DOC.BAK", "PRINT.OUT"}) chown((dir() + "/" + n).c_str(), USER, USER);
        }
        f.make(dir());
        if (f.as_user) chmod(dir().c_str(), 0555);
        auto before = snapshot(dir());
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (f.as_user && (setgid(USER) != 0 || setuid(USER) != 0)) _exit(3);
            _exit(path());
        }
        int status = 0;
        waitpid(child, &status, 0);
        chmod(dir().c_str(), 0755);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not reported";
        auto after = snapshot(dir());
        for (const auto& [name, bytes] : after) {
            auto was = before.find(name);
            if (was == before.end()) {
                if (name != may_make || bytes.rfind("-> ", 0) == 0) ADD_FAILURE() << name << " was left behind";
            } else if (was->second != bytes && name != written && !(name == "DOC.BAK" && bytes == before["DOC.TXT"])) {
                ADD_FAILURE() << name << " changed";
            }
        }
        for (const auto& [name, bytes] : before)
            if (!after.count(name)) ADD_FAILURE() << name << " is gone";
    }

    // The document loaded, 15 characters typed and two separators added (F2 F2), the view flushed.
    void edit() {
        settings.auto_space = 0;
        ASSERT_EQ(editor_step(1), 1);
        for (char c : std::string("CQCQDEQA1XYZ599")) {
            m.key(uint8_t(c));
            editor_step(0);
        }
        for (uint16_t k : {KEY_F2, KEY_F2, KEY_F1}) {  // two separator lines: the file grows
            m.key(k);
            editor_step(0);
        }
    }
    bool says_not_saved() { return row_text(rows() - 1, 58, 10) == "Not saved!"; }
};

#define NEED_ROOT() \
    if (geteuid() != 0) GTEST_SKIP() << "mounts and another user need root"

// A document loaded whole, and one loaded partly (a NUL in it), whose save keeps a backup first.
TEST_F(SaveFaults, TheDocumentsSave) {
    NEED_ROOT();
    for (bool partly_loaded : {false, true}) {
        for (const Fault& f : FAULTS) {
            SCOPED_TRACE(std::string(f.what) + (partly_loaded ? ", partly loaded" : ""));
            SetUp();
            run_case(f, [&] {
                edit();
                return document_save() == -1 && says_not_saved() ? 0 : 1;
            }, partly_loaded);
        }
    }
}

// In a locked directory on a full disk its new text, as long as the old, needs no more room and
// is written in place; every other fault leaves it and says so once.
TEST_F(SaveFaults, TheSettingsFile) {
    NEED_ROOT();
    for (const Fault& f : FAULTS) {
        SCOPED_TRACE(f.what);
        SetUp();
        if (f.room_in_place) {
            run_case(f, [&] {
                settings.auto_space = 0;
                write_settings_file();
                bool told = row_text(rows() - 1, 58, 19) == "MORZ.INI not saved!";
                return !told && m.read_file("MORZ.INI") == "?/,.=*\r\n0\r\n" ? 0 : 1;
            }, false, "", "MORZ.INI");
            continue;
        }
        run_case(f, [&] {
            settings.auto_space = 0;
            write_settings_file();
            return row_text(rows() - 1, 58, 19) == "MORZ.INI not saved!" ? 0 : 1;
        });
    }
}

// The end from outside cannot keep the text: it leaves nothing half written. (With the links
// in the way the document is not read, and what was typed goes to a new DOC.SAV.)
TEST_F(SaveFaults, TheTextKeptAtTheEnd) {
    NEED_ROOT();
    for (const Fault& f : FAULTS) {
        SCOPED_TRACE(f.what);
        SetUp();
        run_case(f, [&] {
            edit();
            m.cancel_end();
            m.request_end(SIGTERM);
            try {
                pc::idle(1000);
            } catch (const pc::ProgramExit& e) {
                return e.status == 128 + SIGTERM ? 0 : 1;
            }
            return 1;
        }, false, f.link ? "DOC.SAV" : "");
    }
}

// A print to a file that cannot take it: the printer reports an I/O error, and the file a
// link leads to gets nothing.
TEST_F(SaveFaults, APrintToAFile) {
    NEED_ROOT();
    for (const Fault& f : FAULTS) {
        SCOPED_TRACE(f.what);
        SetUp();
        run_case(f, [&] {
            pc::HostPrinter printer(("file:" + dir() + "/PRINT.OUT").c_str(), nullptr);
            bool error = false;
            for (char c : std::string("A PRINTED LINE\r\n")) {
                uint8_t s = printer.status();
                if (s == pc::HostPrinter::IO_ERROR) {
                    error = true;
                    break;
                }
                printer.put(uint8_t(c));
            }
            if (printer.status() == pc::HostPrinter::IO_ERROR) error = true;
            return error ? 0 : 1;
        });
    }
}

}  // namespace
