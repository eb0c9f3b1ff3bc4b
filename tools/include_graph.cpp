// The include graph of the trainer's sources: how many includes run from each folder of src/ to
// each other one, the folder loops and file loops among them, and every include of a pc/ header
// other than pc/pc.h, and every source without a header of its own. A file here is a header and
// its source together (src/editor/printing.h and .cpp are one node), so a loop means two sources
// that need each other's headers. With --check it prints only what is wrong and fails when
// anything is.
//
//   include_graph [--check] SOURCE_ROOT    (the directory that holds src/ and pc/)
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
};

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

Graph read_graph(const fs::path& root) {
    Graph g;
    std::vector<std::pair<std::string, std::string>> raw;  // file, included name
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        if (!entry.is_regular_file()) continue;
        auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        std::string file = fs::relative(entry.path(), root).generic_string();
        g.files.insert(file);
        g.units.insert(unit_of(file));
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::string name = quoted_include(line);
            if (!name.empty()) raw.emplace_back(file, name);
        }
    }
    for (const auto& [file, name] : raw) {
        // Resolved as the compiler does: beside the including file first, then from the root.
        std::string beside = (fs::path(file).parent_path() / name).lexically_normal().generic_string();
        std::string target;
        if (fs::exists(root / beside)) target = beside;
        else if (fs::exists(root / name)) target = fs::path(name).lexically_normal().generic_string();
        if (target.empty()) {
            g.unresolved.push_back(file + ": " + name);
        } else if (target.rfind("src/", 0) == 0) {
            if (unit_of(file) != unit_of(target)) g.edges[unit_of(file)].insert(unit_of(target));
            auto from = folder_of(file), to = folder_of(target);
            if (from != to) ++g.folder_edges[{from, to}];
        } else if (target != "pc/pc.h") {
            g.pc_includes.push_back(file + ": " + target);
        }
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
    bool bad = !folder_loops.empty() || !file_loops.empty() || !g.pc_includes.empty() || !g.unresolved.empty() ||
               !lone.empty();
    return check && bad ? 1 : 0;
}
