// The include graph of the trainer's sources: how many includes run from each folder of src/ to
// each other one, the folder loops and file loops among them, and every include of a pc/ header
// other than pc/pc.h, and every source without a header of its own. A file here is a header and
// its source together (src/editor/printing.h and .cpp are one node), so a loop means two sources
// that need each other's headers. Beside src/ stand common/, what the trainer and the machine
// share (the Morse code), which includes nothing of either, and pc/, which includes nothing of
// src/ but in the program's entry (pc/host/host_main.cpp starts the trainer). With --check it
// prints only what is wrong and fails when anything is.
//
//   include_graph [--check] SOURCE_ROOT    (the directory that holds src/, common/ and pc/)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Graph {
    std::set<std::string> files;                          // src/... paths
    std::set<std::string> units;                          // the same without their extension
    std::map<std::string, std::set<std::string>> edges;   // unit -> units it includes
    std::map<std::pair<std::string, std::string>, int> folder_edges;  // counts between folders
    std::vector<std::string> pc_includes;                 // "file: header" beyond pc/pc.h
    std::vector<std::string> unresolved;                  // quoted includes that name no file
    std::map<std::string, int> common_includes;           // top folder (src, pc) -> includes of common/
    std::vector<std::string> common_outward;              // "file: header" from common/ to src/ or pc/
    std::vector<std::string> pc_to_src;                   // "file: header" from pc/ to src/
};

// The program's entry: the one file of pc/ that starts the trainer.
constexpr const char* kProgramEntry = "pc/host/host_main.cpp";

std::string unit_of(const std::string& file) { return fs::path(file).replace_extension().generic_string(); }

std::string folder_of(const std::string& file) {
    // src/<folder>/name: the folder is the second path element.
    auto first = file.find('/');
    auto second = file.find('/', first + 1);
    return second == std::string::npos ? file.substr(0, first) : file.substr(first + 1, second - first - 1);
}

// The quoted name of an #include line, or "" when the line is no quoted include.
std::string quoted_include(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    size_t open = line.find('"', i + 7);
    if (open == std::string::npos) return "";
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return "";
    return line.substr(open + 1, close - open - 1);
}

bool is_source(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// The quoted includes of every source under root/top, as (file, included name).
std::vector<std::pair<std::string, std::string>> includes_under(const fs::path& root, const char* top) {
    std::vector<std::pair<std::string, std::string>> raw;
    if (!fs::is_directory(root / top)) return raw;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
        if (!entry.is_regular_file() || !is_source(entry.path())) continue;
        std::string file = fs::relative(entry.path(), root).generic_string();
        raw.emplace_back(file, "");
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::string name = quoted_include(line);
            if (!name.empty()) raw.emplace_back(file, name);
        }
    }
    return raw;
}

// Resolved as the compiler does: beside the including file first, then from the root; "" when
// it names no file.
std::string resolve(const fs::path& root, const std::string& file, const std::string& name) {
    std::string beside = (fs::path(file).parent_path() / name).lexically_normal().generic_string();
    if (fs::exists(root / beside)) return beside;
    if (fs::exists(root / name)) return fs::path(name).lexically_normal().generic_string();
    return "";
}

bool under(const std::string& path, const char* top) { return path.rfind(std::string(top) + "/", 0) == 0; }

Graph read_graph(const fs::path& root) {
    Graph g;
    for (const auto& [file, name] : includes_under(root, "src")) {
        if (name.empty()) {
            g.files.insert(file);
            g.units.insert(unit_of(file));
            continue;
        }
        std::string target = resolve(root, file, name);
        if (target.empty()) {
            g.unresolved.push_back(file + ": " + name);
        } else if (under(target, "src")) {
            if (unit_of(file) != unit_of(target)) g.edges[unit_of(file)].insert(unit_of(target));
            auto from = folder_of(file), to = folder_of(target);
            if (from != to) ++g.folder_edges[{from, to}];
        } else if (under(target, "common")) {
            ++g.common_includes["src"];
        } else if (target != "pc/pc.h") {
            g.pc_includes.push_back(file + ": " + target);
        }
    }
    for (const auto& [file, name] : includes_under(root, "common")) {
        if (name.empty()) continue;
        std::string target = resolve(root, file, name);
        if (target.empty()) g.unresolved.push_back(file + ": " + name);
        else if (!under(target, "common")) g.common_outward.push_back(file + ": " + target);
    }
    for (const auto& [file, name] : includes_under(root, "pc")) {
        if (name.empty()) continue;
        std::string target = resolve(root, file, name);
        if (under(target, "common")) ++g.common_includes["pc"];
        else if (under(target, "src") && file != kProgramEntry) g.pc_to_src.push_back(file + ": " + target);
    }
    return g;
}

// Strongly connected components of more than one node (Tarjan), each sorted.
std::vector<std::vector<std::string>> loops(const std::set<std::string>& nodes,
                                            const std::map<std::string, std::set<std::string>>& edges) {
    std::map<std::string, int> index, low;
    std::set<std::string> on_stack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> result;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        on_stack.insert(v);
        if (auto it = edges.find(v); it != edges.end()) {
            for (const auto& w : it->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (on_stack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        }
        if (low[v] == index[v]) {
            std::vector<std::string> component;
            std::string w;
            do {
                w = stack.back();
                stack.pop_back();
                on_stack.erase(w);
                component.push_back(w);
            } while (w != v);
            if (component.size() > 1) {
                std::sort(component.begin(), component.end());
                result.push_back(component);
            }
        }
    };
    for (const auto& v : nodes)
        if (!index.count(v)) visit(v);
    return result;
}

void print_loops(const char* what, const std::vector<std::vector<std::string>>& found) {
    for (const auto& component : found) {
        std::printf("%s loop:", what);
        for (const auto& v : component) std::printf(" %s", v.c_str());
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    fs::path root = ".";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--check") check = true;
        else root = arg;
    }
    if (!fs::is_directory(root / "src")) {
        std::fprintf(stderr, "include_graph: no src/ under %s\n", root.c_str());
        return 2;
    }
    Graph g = read_graph(root);

    std::set<std::string> folders;
    std::map<std::string, std::set<std::string>> folder_graph;
    for (const auto& f : g.files) folders.insert(folder_of(f));
    for (const auto& [edge, count] : g.folder_edges) folder_graph[edge.first].insert(edge.second);
    auto folder_loops = loops(folders, folder_graph);
    auto file_loops = loops(g.units, g.edges);

    if (!check) {
        std::printf("includes between folders of src/ (from -> to: count):\n");
        for (const auto& [edge, count] : g.folder_edges) {
            bool back = g.folder_edges.count({edge.second, edge.first}) > 0;
            std::printf("  %-9s -> %-9s %3d%s\n", edge.first.c_str(), edge.second.c_str(), count,
                        back ? "  (both ways)" : "");
        }
        std::printf("%zu files, %zu folder loops, %zu file loops\n", g.files.size(), folder_loops.size(),
                    file_loops.size());
        for (const auto& [top, count] : g.common_includes)
            std::printf("includes of common/ from %s/: %d\n", top.c_str(), count);
    }
    std::vector<std::string> lone;
    for (const auto& f : g.files)
        if (fs::path(f).extension() == ".cpp" && !g.files.count(unit_of(f) + ".h")) lone.push_back(f);
    if (!check || !lone.empty()) {
        std::printf("%zu sources without a header of their own", lone.size());
        for (const auto& f : lone) std::printf(" %s", f.c_str());
        std::printf("\n");
    }
    print_loops("folder", folder_loops);
    print_loops("file", file_loops);
    for (const auto& s : g.pc_includes) std::printf("pc/ header other than pc/pc.h: %s\n", s.c_str());
    for (const auto& s : g.unresolved) std::printf("include of no file: %s\n", s.c_str());
    for (const auto& s : g.common_outward) std::printf("common/ includes beyond common/: %s\n", s.c_str());
    for (const auto& s : g.pc_to_src) std::printf("pc/ includes src/: %s\n", s.c_str());
    bool bad = !folder_loops.empty() || !file_loops.empty() || !g.pc_includes.empty() || !g.unresolved.empty() ||
               !lone.empty() || !g.common_outward.empty() || !g.pc_to_src.empty();
    return check && bad ? 1 : 0;
}
