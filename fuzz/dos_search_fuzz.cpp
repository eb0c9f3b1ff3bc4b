// libFuzzer target for the DOS directory search and its wildcard matching: a directory of
// any names (files, directories, FIFOs, links that lead somewhere or nowhere) and any pattern
// and attribute. The search lists each entry once, exactly the entries that match the pattern
// (as a table matcher of its own judges: * any run, ? one character, without regard to the
// case of ASCII letters; a name without an extension also matches a pattern whose extension
// is wildcards only) and whose hidden, system and directory kinds were asked for, with their
// kinds and sizes; it ends, and stays ended. The file picker counts the ordinary files among
// them whose names fit its list.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "pc/pc.h"
#include "src/editor/file_picker.h"

namespace {

bool same_letter(char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    return lower(a) == lower(b);
}

// Whether the whole of s matches the whole of pat, by a table over their prefixes.
bool glob(const std::string& pat, const std::string& s) {
    std::vector<std::vector<bool>> m(pat.size() + 1, std::vector<bool>(s.size() + 1, false));
    m[0][0] = true;
    for (size_t i = 1; i <= pat.size(); ++i) {
        char p = pat[i - 1];
        for (size_t j = 0; j <= s.size(); ++j) {
            if (p == '*') {
                m[i][j] = m[i - 1][j] || (j > 0 && m[i][j - 1]);
            } else if (j > 0) {
                m[i][j] = m[i - 1][j - 1] && (p == '?' || same_letter(p, s[j - 1]));
            }
        }
    }
    return m[pat.size()][s.size()];
}

bool dos_matches(const std::string& pat, const std::string& name) {
    if (glob(pat, name)) return true;
    size_t dot = pat.rfind('.');
    if (dot == std::string::npos || name.find('.') != std::string::npos) return false;
    for (size_t i = dot + 1; i < pat.size(); ++i)
        if (pat[i] != '*' && pat[i] != '?') return false;
    return glob(pat.substr(0, dot), name);
}

struct Entry {
    uint8_t attrib;
    uint64_t size;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 2048) return 0;
    std::string dir = fuzz::machine().files_dir();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
    uint8_t attrib = data[0];
    // Then the pattern up to the first NUL, then entries: a kind byte and a name up to the
    // next NUL (a name holds no slash).
    size_t at = 1;
    std::string pattern;
    while (at < size && data[at] != 0) pattern += char(data[at++]);
    ++at;
    std::map<std::string, Entry> made;  // what the directory holds, as the search should see it
    made[".."] = {0x12, 0};
    std::set<std::string> names;  // every name made, a link that leads nowhere too
    int count = 0;
    while (at < size && count < 16) {
        uint8_t kind = data[at++] % 5;
        std::string name;
        while (at < size && data[at] != 0) name += char(data[at++]);
        ++at;
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
            name.size() > 255 || !names.insert(name).second)
            continue;
        ++count;
        std::string path = dir + "/" + name;
        uint8_t hidden = name[0] == '.' ? 0x02 : 0;
        switch (kind) {
        case 0: {  // a file of a few bytes
            uint64_t bytes = name.size() % 7;
            std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
            made[name] = {uint8_t(0x20 | hidden), bytes};
            break;
        }
        case 1:
            fuzz::check(mkdir(path.c_str(), 0755) == 0, "a directory is made");
            made[name] = {uint8_t(0x10 | hidden), 0};
            break;
        case 2:
            fuzz::check(mkfifo(path.c_str(), 0644) == 0, "a FIFO is made");
            made[name] = {uint8_t(0x04 | hidden), 0};
            break;
        case 3:  // a link that leads nowhere is no entry the search can look at
            fuzz::check(symlink("nonexistent/nowhere", path.c_str()) == 0, "a link is made");
            break;
        default:
            fuzz::check(symlink("..", path.c_str()) == 0, "a link is made");
            made[name] = {uint8_t(0x10 | hidden), 0};  // a link to a directory is a directory
            break;
        }
    }

    constexpr uint8_t kSpecial = 0x02 | 0x04 | 0x10;
    std::map<std::string, Entry> expected;
    for (const auto& [name, e] : made)
        if (dos_matches(pattern, name) && (e.attrib & kSpecial & ~attrib) == 0) expected[name] = e;

    pc::FindData fd{};
    std::set<std::string> seen;
    int r = pc::find_first(pattern.c_str(), fd, attrib);
    while (r == 0) {
        std::string name = fd.name;
        fuzz::check(seen.insert(name).second, "each entry is listed once");
        auto it = expected.find(name);
        fuzz::check(it != expected.end(), "only entries that match and were asked for are listed");
        fuzz::check(fd.attrib == it->second.attrib, "an entry's kind is told");
        if (fd.attrib & 0x20) fuzz::check(fd.size == it->second.size, "a file's size is told");
        r = pc::find_next(fd);
    }
    fuzz::check(seen.size() == expected.size(), "every entry that matches is listed");
    fuzz::check(pc::find_next(fd) != 0, "an ended search stays ended");
    pc::find_close(fd);
    pc::find_close(fd);

    // The picker's count: ordinary files whose names fit its list, -1 for none.
    int fitting = 0;
    for (const auto& [name, e] : made)
        if (e.attrib == 0x20 && name.size() < size_t(FILE_NAME_SIZE) && dos_matches(pattern, name)) ++fitting;
    fuzz::check(count_matching_files(pattern.c_str()) == (fitting == 0 ? -1 : fitting),
                "the picker counts the ordinary files that fit");
    return 0;
}
