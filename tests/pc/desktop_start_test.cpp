// Where `morz --desktop` keeps its files: morz in the documents directory that user-dirs.dirs
// names (with $HOME or a path of its own), else XDG_DOCUMENTS_DIR, else ~/Documents where it
// exists, else the home directory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/host/desktop_start.h"

namespace {
// A home directory of its own for each test block, deleted with everything in it when the block
// ends, so no block sees another's files.
struct Home {
    std::string dir;
    Home() {
        // mkdtemp replaces the X's in place, so this must be a writable array.
        char tmpl[] = "/tmp/morz-home-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~Home() { std::filesystem::remove_all(dir); }
    void user_dirs(const std::string& text, const std::string& config = "") {
        std::string c = config.empty() ? dir + "/.config" : config;
        std::filesystem::create_directories(c);
        // The stream is a temporary: it is closed at the end of this statement, before the code
        // under test reads the file. Opening it truncates, so a second call replaces the earlier
        // setting.
        std::ofstream(c + "/user-dirs.dirs") << text;
    }
};
}  // namespace

TEST(DesktopStart, TheDocumentsDirectoryPlusMorz) {
    {
        Home h;
        EXPECT_EQ(pc::desktop_directory(h.dir, "", nullptr), h.dir + "/morz") << "no documents directory";
        std::filesystem::create_directory(h.dir + "/Documents");
        EXPECT_EQ(pc::desktop_directory(h.dir, "", nullptr), h.dir + "/Documents/morz");
        // The variable wins over the existing Documents directory, and its trailing slash is not
        // doubled.
        EXPECT_EQ(pc::desktop_directory(h.dir, "", "/srv/papers/"), "/srv/papers/morz") << "the environment's";
        // A relative path is passed over, and the choice falls to Documents.
        EXPECT_EQ(pc::desktop_directory(h.dir, "", "relative"), h.dir + "/Documents/morz");
    }
    {
        Home h;
        h.user_dirs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                    "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        EXPECT_EQ(pc::desktop_directory(h.dir, "", "/srv/papers"), h.dir + "/Dokumente/morz") << "the file first";
        h.user_dirs("XDG_DOCUMENTS_DIR=\"/data/docs\"\n");
        EXPECT_EQ(pc::desktop_directory(h.dir, "", nullptr), "/data/docs/morz");
        h.user_dirs("XDG_DOCUMENTS_DIR=\"$HOME/\"\n");  // documents disabled: the home directory
        EXPECT_EQ(pc::desktop_directory(h.dir, "", nullptr), h.dir + "/morz");
        // The file in .config still names $HOME/, so this result can only come from the
        // configuration directory passed in.
        h.user_dirs("XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n", h.dir + "/conf");
        EXPECT_EQ(pc::desktop_directory(h.dir, h.dir + "/conf", nullptr), h.dir + "/Elsewhere/morz");
    }
}

// Made when missing (the documents directory too), entered, and the window chosen.
TEST(DesktopStart, MakesEntersAndChoosesTheWindow) {
    Home h;
    // The working directory and the environment belong to the whole process, so they are saved
    // here and put back for the tests that follow.
    std::string cwd = std::filesystem::current_path();
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    std::string screen = getenv("MORZ_SCREEN") ? getenv("MORZ_SCREEN") : "";
    setenv("HOME", h.dir.c_str(), 1);
    // A value inherited from the caller would lead away from the .config directory written below.
    unsetenv("XDG_CONFIG_HOME");
    h.user_dirs("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    std::string why;
    EXPECT_TRUE(pc::start_from_desktop(why)) << why;
    EXPECT_EQ(std::filesystem::current_path(), h.dir + "/Papers/morz");
    EXPECT_STREQ(getenv("MORZ_SCREEN"), "window");
    // Leaves the directory before it is removed, and gives the failing call a known starting
    // point, which it must not change.
    std::filesystem::current_path(cwd);
    std::filesystem::remove(h.dir + "/Papers/morz");
    std::ofstream(h.dir + "/Papers/morz") << "a file in the way";
    EXPECT_FALSE(pc::start_from_desktop(why)) << "a file where the directory should be";
    EXPECT_NE(why.find(h.dir + "/Papers/morz"), std::string::npos) << why;
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    setenv("HOME", home.c_str(), 1);
    // An unset variable was saved as an empty string, so empty means removing it again.
    if (screen.empty()) unsetenv("MORZ_SCREEN");
    else setenv("MORZ_SCREEN", screen.c_str(), 1);
}
