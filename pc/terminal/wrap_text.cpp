#include "pc/terminal/wrap_text.h"

namespace pc {

std::vector<std::string> wrap_text(const std::string& text, int width) {
    std::vector<std::string> lines;
    if (width < 1) return lines;
    size_t w = size_t(width);
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size()) break;
        size_t end = at + w;
        if (end >= text.size()) {
            lines.push_back(text.substr(at));
            break;
        }
        // The last blank that lets the line end within the width; a word longer than the
        // whole width is cut.
        size_t cut = text.rfind(' ', end);
        if (cut == std::string::npos || cut <= at) cut = end;
        std::string line = text.substr(at, cut - at);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        at = cut;
    }
    return lines;
}

}  // namespace pc
