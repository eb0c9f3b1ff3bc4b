// Breaks a message into lines of at most width characters, at blanks where it can, so that a
// notice on a narrow terminal can still be read in full.
#pragma once
#include <string>
#include <vector>

namespace pc {

std::vector<std::string> wrap_text(const std::string& text, int width);

}  // namespace pc
