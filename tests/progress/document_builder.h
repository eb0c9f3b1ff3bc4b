// Copy documents written by hand as the trainer saves them: separator and header lines, copy
// left of the bar and sent text right of it, CR LF line ends, trailing blanks removed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace document_builder {

constexpr char SEP = char(196);

inline std::string separator() {
    std::string s(79, SEP);
    for (int c : {1, 7, 13, 19, 25, 31, 37}) s[size_t(c)] = char(249);
    s[40] = char(179);
    return s;
}

inline std::string trimmed(std::string s) {
    while (s.size() > 1 && s.back() == ' ') s.pop_back();
    return s;
}

// A header as the trainer writes it: speed and date at once, lag and result when checked
// (empty strings leave a field unwritten).
inline std::string header(int speed, const std::string& date, const std::string& lag = "",
                          const std::string& result = "") {
    std::string h = separator();
    std::string s = "S" + std::to_string(speed);
    h.replace(42, s.size(), s);
    if (!lag.empty()) h.replace(48, lag.size(), lag);
    if (!result.empty()) h.replace(54, result.size(), result);
    h.replace(66, 11, date);
    return h;
}

// A copy line: copy from column 2, sent text from column 42, as they stand in the columns.
inline std::string line(const std::string& copy, const std::string& sent) {
    std::string l(79, ' ');
    l[40] = char(179);
    l.replace(2, copy.size(), copy);
    l.replace(42, sent.size(), sent);
    return trimmed(l);
}

// Groups of five as the trainer places them: six to a line, one blank after each.
inline std::string groups(const std::string& chars) {
    std::string out;
    for (size_t k = 0; k < chars.size(); ++k) {
        if (k > 0 && k % 5 == 0) out += ' ';
        out += chars[k];
    }
    return out;
}

inline std::string document(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

}  // namespace document_builder
