// Replacing an output file atomically: the new contents go to a scratch file beside it, which
// then takes its name, so a reader sees the old file or the whole new one, never a part.
#pragma once
#include <string>

namespace progress {

// False, with a line saying why in error, when the file could not be written; the old file,
// if any, is then as it was.
bool replace_file(const std::string& path, const std::string& contents, std::string& error);

}  // namespace progress
