// The longest a Text Out file holds the trainer before a test can start (the first look at the
// file, and one fill of five minutes at 1000 characters per minute), on the host machine with
// files that make the reading work hardest: mostly separators, words that jumps seldom reach,
// one word of many megabytes, a file over 2 GiB without a letter. While a look or a fill runs,
// no key is read: its time is what Esc may wait. Reports the wall and CPU time of each.
// Usage: text_out_fill_bench [directory for the files, default /tmp] (sparse files: little
// disk is used; the over-2-GiB file is all hole)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/host/host_machine.h"
#include "pc/pc.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/training/random.h"
#include "src/training/text_out.h"
#include "tests/support/trainer_fixture.h"

namespace {

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A file of length bytes, a hole (NUL bytes: separators) but for the pieces written.
void make_file(const std::string& name, int64_t length, const std::vector<std::pair<int64_t, std::string>>& pieces) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, length) != 0) {
        std::perror(name.c_str());
        std::exit(1);
    }
    for (const auto& [at, text] : pieces)
        if (pwrite(fd, text.data(), text.size(), at) != ssize_t(text.size())) std::perror("pwrite");
    close(fd);
}

// The host machine that answers the wait for a key at once, and notes when it began.
class AnsweringMachine : public pc::HostMachine {
public:
    using pc::HostMachine::HostMachine;
    double waited_at = 0;
    void wait_for_key() override {
        waited_at = wall_seconds();
        keyboard().push(0x1C0D);  // Enter
        pc::HostMachine::wait_for_key();
    }
};

struct Case {
    const char* what;
    std::string file;
    int16_t order;
    bool first_look;  // the look of text_is_usable, else one fill
};

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    char tmpl[4096];
    std::snprintf(tmpl, sizeof tmpl, "%s/morz-fill-XXXXXX", dir.c_str());
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) {
        std::perror(tmpl);
        return 1;
    }
    setenv("MORZ_AUDIO", "none", 1);
    AnsweringMachine machine(pc::HostMachine::config_from_env());
    trainer_fixture::bring_up(machine, false);

    constexpr int64_t MiB = 1 << 20;
    // 64 MiB, a word every 4 KiB but for one jump's landing place in a hundred: the jumps find
    // words seldom, and each lands in a new part of the file.
    std::vector<std::pair<int64_t, std::string>> rare;
    rare.push_back({0, "CQ DE TEST "});
    rare.push_back({64 * MiB / 100, " RARE "});  // b = 0, c = 1
    make_file("RARE.TXT", 64 * MiB, rare);
    // One word of 64 MiB.
    {
        std::string word(size_t(64 * MiB), 'A');
        make_file("WORD.TXT", 64 * MiB + 1, {{0, word}});
    }
    // A letter, then 64 MiB of separators.
    make_file("E.TXT", 64 * MiB, {{0, "E"}});
    // 2.5 GiB without a letter.
    make_file("HOLE.TXT", 5 * 512 * MiB, {});

    const Case cases[] = {
        {"Scranble, words seldom reached (64 MiB)", "RARE.TXT", ORDER_SCRAMBLE, false},
        {"Scranble, one word of 64 MiB", "WORD.TXT", ORDER_SCRAMBLE, false},
        {"Random, one word of 64 MiB", "WORD.TXT", ORDER_RANDOM, false},
        {"Normal, a letter and 64 MiB of separators", "E.TXT", ORDER_NORMAL, false},
        {"Scranble, a letter and 64 MiB of separators", "E.TXT", ORDER_SCRAMBLE, false},
        {"first look, 2.5 GiB without a letter", "HOLE.TXT", ORDER_NORMAL, true},
    };
    std::printf("%-48s %10s %10s %8s\n", "case", "wall (s)", "CPU (s)", "chars");
    for (const Case& c : cases) {
        text_out_reset();
        settings.speed = 1000;
        settings.text_out_duration = 3;
        settings.text_out_order = c.order;
        settings.text_out_active = -1;
        random_generator.state = 12345;
        text_out.text_out_stream = pc::file_open(c.file.c_str(), "r");
        if (!text_out.text_out_stream) {
            std::fprintf(stderr, "%s does not open\n", c.file.c_str());
            return 1;
        }
        // The look reads the file from its start; a fill reads from where the file stands.
        double wall = wall_seconds(), cpu = cpu_seconds();
        int chars = 0;
        double end = 0;
        if (c.first_look) {
            // Up to "Bad Text File", which waits for a key.
            machine.waited_at = 0;
            text_is_usable();
            end = machine.waited_at != 0 ? machine.waited_at : wall_seconds();
        } else {
            text_out_fill();
            end = wall_seconds();
            chars = sent_text.sent_length;
        }
        std::printf("%-48s %10.3f %10.3f %8d\n", c.what, end - wall, cpu_seconds() - cpu, chars);
        std::fflush(stdout);
    }
    text_out_reset();
    for (const char* name : {"RARE.TXT", "WORD.TXT", "E.TXT", "HOLE.TXT"}) unlink(name);
    if (chdir("/") == 0) rmdir(tmpl);
    machine.exit_program(0);
}
