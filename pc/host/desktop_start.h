// `morz --desktop`, as the desktop menu entry starts the trainer: in a window of its own, in a
// directory of its own for the documents and settings (morz in the user's documents directory,
// made when missing), so that they do not lie loose in the home directory.
#pragma once
#include <string>

namespace pc {

// The directory for home and the XDG configuration directory (empty: home/.config): the
// documents directory that user-dirs.dirs names, else XDG_DOCUMENTS_DIR from the environment
// (documents_env, may be null), else home/Documents where it exists, else home; then "morz".
std::string desktop_directory(const std::string& home, const std::string& config_home, const char* documents_env);

// Makes that directory when missing, makes it the current directory and chooses the window
// (MORZ_SCREEN=window). False, with the reason, when it cannot.
bool start_from_desktop(std::string& why);

}  // namespace pc
