// The layers' check (tools/include_graph.cpp) on small trees of its own: common/ may be
// included from src/ and pc/ but includes neither; pc/ includes nothing of src/ but in the
// program's entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {
// Runs include_graph --check on a tree of the given files; its output, and status in status.
std::string check(const std::map<std::string, std::string>& files, int& status) {
    char buf[] = "/tmp/morz-graph-XXXXXX";
    std::string root = mkdtemp(buf);
    for (const auto& [path, text] : files) {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + path).parent_path());
        std::ofstream(root + "/" + path) << text;
    }
    std::string out;
    FILE* p = popen((std::string(INCLUDE_GRAPH_BINARY) + " --check " + root).c_str(), "r");
    char line[512];
    while (p && fgets(line, sizeof line, p)) out += line;
    status = p ? pclose(p) : -1;
    std::filesystem::remove_all(root);
    return out;
}
}  // namespace

TEST(IncludeGraph, CommonStandsOnNothingAndPcIncludesNoTrainerHeader) {
    const std::map<std::string, std::string> base = {
        {"common/code.h", "#pragma once\n"},
        {"common/code.cpp", "#include \"common/code.h\"\n"},
        {"src/a/a.h", "#pragma once\n#include \"common/code.h\"\n#include \"pc/pc.h\"\n"},
        {"src/a/a.cpp", "#include \"src/a/a.h\"\n"},
        {"pc/pc.h", "#pragma once\n"},
        {"pc/audio/part.cpp", "#include \"common/code.h\"\n"},
        {"pc/host/host_main.cpp", "#include \"src/a/a.h\"\n"},
    };
    int status = 0;
    std::string out = check(base, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");

    struct Case {
        const char* file;
        const char* text;
        const char* says;
    } cases[] = {
        {"common/code.cpp", "#include \"common/code.h\"\n#include \"src/a/a.h\"\n",
         "common/ includes beyond common/: common/code.cpp: src/a/a.h"},
        {"common/code.cpp", "#include \"pc/pc.h\"\n", "common/ includes beyond common/: common/code.cpp: pc/pc.h"},
        {"pc/audio/part.cpp", "#include \"src/a/a.h\"\n", "pc/ includes src/: pc/audio/part.cpp: src/a/a.h"},
        {"src/a/a.cpp", "#include \"src/a/a.h\"\n#include \"pc/audio/part.cpp\"\n",
         "pc/ header other than pc/pc.h: src/a/a.cpp: pc/audio/part.cpp"},
    };
    for (const Case& c : cases) {
        auto files = base;
        files[c.file] = c.text;
        out = check(files, status);
        EXPECT_NE(status, 0) << c.says;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
}
