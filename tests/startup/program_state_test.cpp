// Every program-wide value of the trainer starts again from its initial value at a fresh start:
// each variable the trainer's library keeps in writable static storage is assigned by
// program_state_reset, or by a reset function of its own source file that program_state_reset
// calls. The variables are read from the library's symbol table, so a new one cannot be missed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct StaticVariable {
    std::string source;  // the file it is defined in, e.g. "text_out.cpp"
    std::string name;    // unqualified, e.g. "bounds"
};

std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Writable data (.data, .bss and their variants, but not the relocated read-only data) defined by
// the library's objects, from nm's System V listing: "lib.a:file.cpp.o:name|value|class|type|size|line|section".
std::vector<StaticVariable> static_variables(const std::string& library) {
    std::vector<StaticVariable> found;
    std::string command = "nm -A -C -f sysv --defined-only '" + library + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return found;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '|');) fields.push_back(trim(f));
        if (fields.size() < 7) continue;
        const std::string& section = fields[6];
        bool writable = (section.rfind(".data", 0) == 0 || section.rfind(".bss", 0) == 0) &&
                        section.rfind(".data.rel.ro", 0) != 0;
        if (!writable || fields[3] != "OBJECT") continue;
        // "lib.a:file.cpp.o:qualified name"
        std::string head = fields[0];
        size_t obj_end = head.find(".o:");
        size_t obj_start = head.rfind(':', obj_end);
        if (obj_end == std::string::npos || obj_start == std::string::npos) continue;
        std::string object = head.substr(obj_start + 1, obj_end - obj_start - 1);
        std::string name = head.substr(obj_end + 3);
        // The compiler's own: guards, and the personality routine's reference of unwinding code.
        if (name.rfind("guard variable", 0) == 0 || name.rfind("__", 0) == 0 || name.rfind("DW.ref.", 0) == 0) continue;
        if (size_t q = name.rfind("::"); q != std::string::npos) name = name.substr(q + 2);
        found.push_back({object, name});
    }
    pclose(p);
    return found;
}

bool names(const std::string& text, const std::string& name) {
    return std::regex_search(text, std::regex("\\b" + name + "\\b"));
}

// The body of function `function` in a source text, or "" when it is not defined there.
std::string body_of(const std::string& text, const std::string& function) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("\\b" + function + "\\(\\)\\s*\\{"))) return "";
    size_t start = size_t(m.position(0) + m.length(0)), depth = 1, i = start;
    for (; i < text.size() && depth > 0; ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}') --depth;
    }
    return text.substr(start, i - start);
}

TEST(ProgramState, EveryStaticVariableIsReset) {
    const std::filesystem::path src = std::filesystem::path(MORZ_SOURCE_DIR) / "src";
    const std::string reset = body_of(read_text(src / "startup" / "program_state.cpp"), "program_state_reset");
    ASSERT_FALSE(reset.empty());
    std::set<std::string> reset_calls;
    std::string rest = reset;
    for (std::smatch m; std::regex_search(rest, m, std::regex("(\\w+_reset)\\(\\)"));) {
        reset_calls.insert(m[1]);
        rest = m.suffix();
    }

    std::vector<StaticVariable> variables = static_variables(TRAINER_LIBRARY);
    // The library's state as it stands: at least the settings, the editor and the sender.
    std::set<std::string> all;
    for (const auto& v : variables) all.insert(v.name);
    for (const char* known : {"settings", "editor", "morse_sender"}) ASSERT_TRUE(all.count(known)) << known;

    for (const auto& v : variables) {
        if (names(reset, v.name)) continue;
        bool in_own_reset = false;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
            if (entry.path().filename() != v.source) continue;
            std::string text = read_text(entry.path());
            for (const auto& call : reset_calls) in_own_reset = in_own_reset || names(body_of(text, call), v.name);
        }
        EXPECT_TRUE(in_own_reset) << v.name << " (" << v.source << ") is not reset by program_state_reset";
    }
}

}  // namespace
