// How soon a change in video memory reaches the terminal: runs the host machine with its
// terminal on a pseudo-terminal (80 x 25, TERM=xterm-256color), changes one cell again and
// again while the tick-loop thread keeps running, and times each change until its glyph
// arrives on the pseudo-terminal's other side. Prints the median, the 99th percentile and the
// maximum latency (goal: every change within 20 ms), and the bytes sent per change.
// Usage: terminal_latency_bench [changes, default 300]
#include <pty.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/host/host_pc.h"
#include "pc/pc.h"
#include "src/screen/screen.h"

namespace {

struct Shared {
    std::atomic<int64_t> changed_ns;  // when the cell was written
    std::atomic<int> seq;             // number of the change
    std::atomic<int> seen;            // the change the reader has seen
};

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The two glyphs the cell alternates between (light and dark shade), as UTF-8.
const char* const kGlyphs[2] = {"\xE2\x96\x91", "\xE2\x96\x93"};

[[noreturn]] void run_machine(Shared* sh, int changes) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);  // the glyphs are looked for as UTF-8
    setenv("MORZ_AUDIO", "none", 1);
    pc::HostPc host;
    screen_read_geometry();
    screen_clear(7);
    pc::con_printf("latency bench\n");
    screen_clear(7);
    cursor_hide();
    pc::idle(200000000);
    for (int i = 1; i <= changes; ++i) {
        screen_put_char(10, 40, i % 2 ? 0xB0 : 0xB2, 7);
        sh->changed_ns.store(now_ns());
        sh->seq.store(i);
        while (sh->seen.load() != i) pc::idle(100000);  // the tick loop polls on meanwhile
        pc::idle(uint32_t(1000000 + (i * 7919) % 9000000));  // 1..10 ms apart
    }
    pc::dos_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    int changes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    auto* sh = static_cast<Shared*>(mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (sh) Shared{};
    int master = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (pid == 0) run_machine(sh, changes);

    std::vector<double> latency_ms;
    std::string stream;
    size_t bytes_at_change = 0, bytes_total_changes = 0;
    int waiting_for = 1;
    char buf[4096];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        stream.append(buf, size_t(n));
        int seq = sh->seq.load();
        if (seq < waiting_for) continue;
        const char* glyph = kGlyphs[waiting_for % 2 ? 0 : 1];
        size_t at = stream.find(glyph, bytes_at_change);
        if (at == std::string::npos) continue;
        latency_ms.push_back(double(now_ns() - sh->changed_ns.load()) / 1e6);
        if (waiting_for > 1) bytes_total_changes += stream.size() - bytes_at_change;
        bytes_at_change = stream.size();
        sh->seen.store(waiting_for);
        if (++waiting_for > changes) break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (latency_ms.size() < size_t(changes)) {
        std::printf("only %zu of %d changes arrived\n", latency_ms.size(), changes);
        return 1;
    }
    std::sort(latency_ms.begin(), latency_ms.end());
    auto pct = [&](double p) { return latency_ms[std::min(latency_ms.size() - 1, size_t(p * double(latency_ms.size())))]; };
    std::printf("changes %d  latency median %.2f ms  p99 %.2f ms  max %.2f ms  (goal: max below 20 ms)\n", changes,
                pct(0.5), pct(0.99), latency_ms.back());
    std::printf("bytes sent per one-cell change: %.1f\n", double(bytes_total_changes) / double(changes - 1));
    return latency_ms.back() < 20.0 ? 0 : 2;
}
