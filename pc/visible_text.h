// Text from outside the program (a file name, an environment value) as the plain start-up
// lines and the error lines show it: what could act on the terminal is written out instead.
#pragma once
#include <string>
#include <string_view>

namespace pc {

// The text with every control byte (below 20h, DEL, a C1 control in UTF-8) and every byte that
// is not part of a valid UTF-8 sequence written as \xNN: one line, whatever the text holds.
std::string visible_text(std::string_view text);
// The same, but line ends and tabs kept: lines of text as the console prints them.
std::string visible_lines(std::string_view text);

}  // namespace pc
