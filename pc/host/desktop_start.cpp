/*
 * Works out a directory for the documents, makes it and moves the process into it.
 * desktop_directory only reads the disk to compute a path; start_from_desktop passes it the
 * environment's values and then changes the process. The window is chosen last, so a failure
 * leaves MORZ_SCREEN alone, though directories already made stay.
 */
#include "pc/host/desktop_start.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace pc {

namespace {

bool is_directory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// XDG_DOCUMENTS_DIR="$HOME/..." or "/..." in user-dirs.dirs, as xdg-user-dirs writes it.
std::string documents_in_user_dirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line, found;
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(in, line)) {
        // The length test stops the key's own opening quote from passing as the closing one when
        // nothing follows it.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // A relative value is dropped, and of several usable lines the last one wins.
        if (!value.empty() && value[0] == '/') found = value;
    }
    return found;
}

std::string home_directory() {
    // A relative HOME is passed over for the password database.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    return "";
}

}  // namespace

std::string desktop_directory(const std::string& home, const std::string& config_home, const char* documents_env) {
    std::string config = config_home.empty() ? home + "/.config" : config_home;
    std::string documents = documents_in_user_dirs(config + "/user-dirs.dirs", home);
    if (documents.empty() && documents_env != nullptr && documents_env[0] == '/') documents = documents_env;
    if (documents.empty()) documents = is_directory(home + "/Documents") ? home + "/Documents" : home;
    while (documents.size() > 1 && documents.back() == '/') documents.pop_back();
    return documents + "/morz";
}

bool start_from_desktop(std::string& why) {
    std::string home = home_directory();
    if (home.empty()) {
        why = "no home directory to keep the documents in";
        return false;
    }
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset.
    std::string dir = desktop_directory(home, config_home && config_home[0] == '/' ? config_home : "",
                                        std::getenv("XDG_DOCUMENTS_DIR"));
    // Each missing directory on the way is made (the documents directory too, where it is new).
    for (size_t at = 1; at <= dir.size(); ++at) {
        // Stops at each slash and at the end: "/a/b" gives "/a" at 2 and "/a/b" at 4. Parents come
        // first because mkdir makes one level only.
        if (at != dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (is_directory(part)) continue;
        // EEXIST is let through, since another process may have made the directory after the test;
        // if the name is something else, a later mkdir or the chdir fails.
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            why = "cannot make " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    if (chdir(dir.c_str()) != 0) {
        why = "cannot enter " + dir + ": " + std::strerror(errno);
        return false;
    }
    setenv("MORZ_SCREEN", "window", 1);
    return true;
}

}  // namespace pc
