// The texts of a gnuplot SVG with their places, and the tick labels of each axis read from
// them: the x axis's are the largest row of centred labels, the y axis's the leftmost column
// of right-aligned ones, the colour box's the rightmost column of left-aligned ones.
#pragma once
#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace svg_labels {

struct Label {
    double x = 0, y = 0;
    std::string anchor, text;
};

inline std::string trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Labels turned by a rotation (the y axis's title) are left out.
inline std::vector<Label> labels(const std::string& svg) {
    static const std::regex kText(
        R"re(<g transform="translate\(([-0-9.]+),([-0-9.]+)\)"[^>]*text-anchor="(\w+)">\s*<text>([^<]*)</text>)re");
    std::vector<Label> out;
    for (std::sregex_iterator i(svg.begin(), svg.end(), kText), end; i != end; ++i)
        out.push_back(Label{std::stod((*i)[1]), std::stod((*i)[2]), (*i)[3], trimmed((*i)[4])});
    return out;
}

// Groups labels of one anchor by one coordinate (to 0.1 px), in document order.
inline std::map<long, std::vector<Label>> grouped(const std::vector<Label>& all, const char* anchor, bool by_x) {
    std::map<long, std::vector<Label>> groups;
    for (const Label& l : all)
        if (l.anchor == anchor) groups[long((by_x ? l.x : l.y) * 10 + 0.5)].push_back(l);
    return groups;
}

inline std::vector<std::string> texts(const std::vector<Label>& ls) {
    std::vector<std::string> out;
    for (const Label& l : ls) out.push_back(l.text);
    return out;
}

// From left to right.
inline std::vector<std::string> x_tics(const std::string& svg) {
    std::vector<Label> best;
    for (auto& [y, ls] : grouped(labels(svg), "middle", false))
        if (ls.size() > best.size()) best = ls;
    std::sort(best.begin(), best.end(), [](const Label& a, const Label& b) { return a.x < b.x; });
    return texts(best);
}

// From the bottom up (SVG's y grows downwards).
inline std::vector<std::string> column_tics(const std::string& svg, const char* anchor, bool leftmost) {
    auto groups = grouped(labels(svg), anchor, true);
    if (groups.empty()) return {};
    std::vector<Label> ls = leftmost ? groups.begin()->second : groups.rbegin()->second;
    std::sort(ls.begin(), ls.end(), [](const Label& a, const Label& b) { return a.y > b.y; });
    return texts(ls);
}
inline std::vector<std::string> y_tics(const std::string& svg) { return column_tics(svg, "end", true); }
inline std::vector<std::string> cb_tics(const std::string& svg) { return column_tics(svg, "start", false); }

inline size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

}  // namespace svg_labels
