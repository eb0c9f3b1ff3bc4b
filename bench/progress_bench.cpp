// morz-progress over a large training record: 10,000 generated copy documents of twenty tests
// each (letters, figures, mixed groups, call signs and Text Out from 100 to 690 characters per
// minute, checked, with copy mostly right, some wrong and some missed, a few aborted). Runs the
// real program on them pinned to one core, its summary to /dev/null, and reports the wall
// time and the peak memory of each run.
// Usage: progress_bench [directory for the documents, default /tmp/morz-progress-bench] [runs, default 3]
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kDocuments = 10000;
constexpr int kTests = 20;
// Part of the stamp file's name in make_documents, so a new value here makes the next run generate
// everything again. Any change to what document() writes, or to how often or in what order it
// draws random numbers, needs one.
const char* const kVersion = "v2";  // documents made by another generator are made again

// The dots sit in the gaps around the groups of five that document() lays out from column 2:
// columns 2 to 6, a dot at 7, 8 to 12, a dot at 13, and so on to 37.
std::string separator() {
    std::string s(79, char(196));
    for (int c : {1, 7, 13, 19, 25, 31, 37}) s[size_t(c)] = char(249);
    s[40] = char(179);
    return s;
}

// Keeps at least one character, so a string of spaces comes back as a single space.
std::string trimmed(std::string s) {
    while (s.size() > 1 && s.back() == ' ') s.pop_back();
    return s;
}

// One document: twenty tests over some days, at speeds that climb.
std::string document(std::mt19937& random, int index) {
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", figures = "0123456789",
                             mix = letters + figures + "/?,.=", rufz = letters + figures + "/";
    static const std::string text = "the quick brown fox jumps over the lazy dog cq cq de dl1abc pse k ";
    std::string out = trimmed(std::string(40, ' ') + char(179)) + "\r\n";
    // The start lies between 100 and 499, and nineteen steps of 10 take the last test to 689 at
    // most.
    int day = index % 300, speed = 100 + (index * 7) % 400;
    for (int t = 0; t < kTests; ++t) {
        int kind = int(random() % 6);
        bool line_layout = kind >= 4;
        int chars = speed * 4 / 5;
        std::string sent;
        for (int k = 0; k < chars; ++k) {
            const std::string& pool = kind == 0 ? letters : kind == 1 ? figures : kind == 2 ? mix : rufz;
            // Groups of six with a space after each: k = 6, 13, 20 are the spaces.
            if (kind == 4) sent += (k % 7 == 6) ? ' ' : rufz[random() % rufz.size()];
            else if (kind == 5) sent += text[size_t(k + t + index * 13) % text.size()];
            else sent += pool[random() % pool.size()];
        }
        // One test in ten stops a third of the way: of 80 characters, those from 26 on are left
        // blank.
        int aborted_at = (random() % 10 == 0) ? chars / 3 : chars;
        int wrong = 0;
        std::vector<std::string> lines;
        size_t per_line = line_layout ? 36 : 30;
        for (size_t k = 0; k < sent.size(); k += per_line) {
            std::string l(79, ' ');
            l[40] = char(179);
            for (size_t i = 0; i < per_line && k + i < sent.size(); ++i) {
                // Groups of five take six columns: i = 7 gives 7 / 5 * 6 + 2 = 8. The last, i =
                // 29, gives 34, so the left half ends at column 36, short of the bar at 40.
                int col = line_layout ? int(i) : int(i / 5 * 6 + i % 5);
                char s = sent[k + i];
                l[size_t(42 + col)] = s;
                char c = char(std::toupper(uint8_t(s)));
                // Drawn even past the abort point, so the number of draws depends on the length
                // alone. Of 100 values, 0 to 2 leave a blank and 3 to 6 type an E.
                unsigned r = unsigned(random() % 100);
                if (int(k + i) >= aborted_at || r < 3) c = ' ';
                else if (r < 7) c = 'E';
                // Blanks count as wrong too, including those after an abort. An E typed for a sent
                // E does not, nor does anything typed where a space was sent.
                if (c != std::toupper(uint8_t(s)) && s != ' ') ++wrong;
                l[size_t(2 + col)] = c;
            }
            lines.push_back(trimmed(l));
        }
        std::string h = separator();
        char field[32];
        std::snprintf(field, sizeof field, "S%d", speed);
        // Each field replaces as many characters as it has, so the line stays 79 long and the
        // later columns hold.
        h.replace(42, std::strlen(field), field);
        std::snprintf(field, sizeof field, "A%d", int(random() % 5));
        h.replace(48, std::strlen(field), field);
        std::snprintf(field, sizeof field, "E%d/%d", wrong, int(std::count_if(sent.begin(), sent.end(), [](char c) { return c != ' '; })));
        h.replace(54, std::strlen(field), field);
        // Four tests a day, an hour and three minutes apart, so times rise through a document.
        // Months have 28 days here, which keeps each date valid: d = 303 gives month 11, day 24.
        int d = day + t / 4;
        std::snprintf(field, sizeof field, "%02d%02d%02d %02d%02d", 25 + d / 336, d / 28 % 12 + 1, d % 28 + 1, 18 + t % 4,
                      t * 3 % 60);
        h.replace(66, 11, field);
        out += h + "\r\n";
        for (const std::string& l : lines) out += l + "\r\n";
        speed = std::min(1000, speed + 10);
    }
    return out;
}

bool make_documents(const std::string& dir) {
    std::string stamp = dir + "/.generated-" + kVersion;
    // The stamp is written after the last document, so a generation that was cut short is done
    // again from the start.
    if (access(stamp.c_str(), F_OK) == 0) return true;
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    // The fixed seed, with plain remainders instead of library distributions, gives the same
    // documents each time they are made.
    std::mt19937 random(1);
    size_t bytes = 0;
    for (int i = 0; i < kDocuments; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/T%05d.TXT", i);
        std::string d = document(random, i);
        bytes += d.size();
        std::ofstream(dir + name, std::ios::binary) << d;
    }
    std::printf("made %d documents, %.1f MB\n", kDocuments, double(bytes) / 1e6);
    std::ofstream(stamp) << "";
    return true;
}

std::string program() {
    char self[4096];
    // readlink adds no terminating null; the length comes from n.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // execl does not search PATH, so this bare name is looked for in the current directory.
    if (n <= 0) return "morz-progress";
    std::string p(self, size_t(n));
    return p.substr(0, p.rfind('/') + 1) + "morz-progress";
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp/morz-progress-bench";
    int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    make_documents(dir);
    std::string bin = program();
    cpu_set_t mine;
    sched_getaffinity(0, sizeof mine, &mine);
    // The first processor this process may use, which need not be 0 under a restricted affinity
    // mask.
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &mine)) ++cpu;
    std::vector<double> walls;
    for (int r = 0; r < runs; ++r) {
        // Otherwise the child would inherit unwritten text, and its freopen would print it a
        // second time.
        std::fflush(stdout);
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            // Set in the child, and kept across execl, so the bench itself stays unpinned.
            sched_setaffinity(0, sizeof one, &one);
            if (!freopen("/dev/null", "w", stdout)) _exit(126);
            execl(bin.c_str(), bin.c_str(), dir.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails; _exit skips the parent's exit handlers and buffers.
            _exit(127);
        }
        int status = 0;
        rusage use{};
        // Gives the usage of this one child, where RUSAGE_CHILDREN would add up the runs so far.
        wait4(pid, &status, 0, &use);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            // The raw wait status: an exit code of 127 shows as 32512.
            std::fprintf(stderr, "%s failed (status %d)\n", bin.c_str(), status);
            return 1;
        }
        double cpu_s = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                       double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
        // Linux gives ru_maxrss in kilobytes, hence the division by 1024.
        std::printf("run %d: wall %.3f s, cpu %.3f s (user %.3f, system %.3f), peak memory %.1f MB, on cpu %d\n", r + 1,
                    wall, cpu_s, double(use.ru_utime.tv_sec) + double(use.ru_utime.tv_usec) / 1e6,
                    double(use.ru_stime.tv_sec) + double(use.ru_stime.tv_usec) / 1e6, double(use.ru_maxrss) / 1024, cpu);
        walls.push_back(wall);
    }
    std::sort(walls.begin(), walls.end());
    // With an even number of runs this is the upper of the two middle times: the third of four.
    std::printf("median wall %.3f s over %d runs (bound 2 s, 100 MB)\n", walls[walls.size() / 2], runs);
    return 0;
}
