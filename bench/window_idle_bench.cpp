// What the window costs while the trainer idles: starts the trainer (MORZ_SCREEN=window, no
// sound) at its main screen, no key pressed, and measures the processor time of the window's
// thread, of the whole trainer and of the X server: for 6 s while the cursor blinks in the copy
// area, then for seconds once its blinking has stopped (10 s after the main screen put it there).
// Without DISPLAY it runs its own Xvfb (1280 x 800, so the window is drawn at scale 2).
// Prints each as a percentage of one core.
// Usage: window_idle_bench [seconds, default 10] [trainer, default: morz beside this program]
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// utime + stime of a /proc stat file, in clock ticks; the thread's name through name.
long cpu_ticks(const std::string& stat_path, std::string* name = nullptr) {
    std::ifstream f(stat_path);
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t open = s.find('('), close = s.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return -1;
    if (name) *name = s.substr(open + 1, close - open - 1);
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) {
            stime = std::atol(field.c_str());
            break;
        }
    }
    return utime + stime;
}

// The window's thread of pid: the first named morz-window (threads it starts inherit the name).
std::string window_thread(pid_t pid) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return "";
    std::string found;
    long first = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string name, path = dir + "/" + e->d_name + "/stat";
        long tid = std::atol(e->d_name);
        if (cpu_ticks(path, &name) >= 0 && name == "morz-window" && (first == 0 || tid < first)) {
            first = tid;
            found = path;
        }
    }
    closedir(d);
    return found;
}

// The processor time of a task in nanoseconds, from its schedstat next to stat_path.
long long cpu_ns(const std::string& stat_path) {
    std::ifstream f(stat_path.substr(0, stat_path.rfind('/')) + "/schedstat");
    long long ns = -1;
    f >> ns;
    return ns;
}

// The processor time of all threads of pid.
long long process_ns(pid_t pid) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    long long sum = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] != '.') sum += cpu_ns(dir + "/" + e->d_name + "/stat");
    }
    closedir(d);
    return sum;
}

pid_t spawn(const std::string& program, char* const argv[], const char* dir) {
    pid_t pid = fork();
    if (pid == 0) {
        if (dir && chdir(dir) != 0) _exit(127);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(program.c_str(), argv);
        _exit(127);
    }
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    std::string trainer;
    if (argc > 2) {
        trainer = argv[2];
    } else {
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        self[n > 0 ? n : 0] = 0;
        trainer = std::string(self).substr(0, std::string(self).rfind('/')) + "/morz";
    }
    pid_t xvfb = -1;
    if (!std::getenv("DISPLAY")) {
        std::string display = ":" + std::to_string(600 + getpid() % 300);
        char* xargv[] = {const_cast<char*>("Xvfb"), const_cast<char*>(display.c_str()), const_cast<char*>("-screen"),
                         const_cast<char*>("0"), const_cast<char*>("1280x800x24"), const_cast<char*>("-nolisten"),
                         const_cast<char*>("tcp"), nullptr};
        xvfb = spawn("Xvfb", xargv, nullptr);
        setenv("DISPLAY", display.c_str(), 1);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    setenv("MORZ_SCREEN", "window", 1);
    setenv("MORZ_AUDIO", "none", 1);
    char dir_template[] = "/tmp/morz-idle-XXXXXX";
    const char* dir = mkdtemp(dir_template);
    char* targv[] = {const_cast<char*>(trainer.c_str()), nullptr};
    pid_t morz = spawn(trainer, targv, dir);

    // Start-up takes its two-second pause before the main screen; then let it settle.
    std::string window_stat;
    auto opened = std::chrono::steady_clock::now();
    for (int i = 0; i < 100 && window_stat.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window_stat = window_thread(morz);
        opened = std::chrono::steady_clock::now();
    }
    if (window_stat.empty()) {
        std::fprintf(stderr, "window_idle_bench: the trainer's window did not open (%s)\n", trainer.c_str());
        kill(morz, SIGTERM);
        if (xvfb > 0) kill(xvfb, SIGTERM);
        return 1;
    }
    std::string xvfb_stat = xvfb > 0 ? "/proc/" + std::to_string(xvfb) + "/stat" : "";
    // One stretch while the cursor blinks (the main screen put it in place: it blinks 10 s from
    // then), and one after it stopped.
    auto stretch = [&](const char* what, int from_s, int for_s) {
        std::this_thread::sleep_until(opened + std::chrono::seconds(from_s));
        long long w0 = cpu_ns(window_stat), p0 = process_ns(morz), x0 = xvfb > 0 ? cpu_ns(xvfb_stat) : 0;
        auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(for_s));
        long long w1 = cpu_ns(window_stat), p1 = process_ns(morz), x1 = xvfb > 0 ? cpu_ns(xvfb_stat) : 0;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        auto percent = [&](long long a, long long b) { return 100.0 * double(b - a) / 1e9 / wall; };
        std::printf("idle for %.1f s at the main screen, %s:\n", wall, what);
        std::printf("  window thread  %.2f %% of a core\n", percent(w0, w1));
        std::printf("  whole trainer  %.2f %%\n", percent(p0, p1));
        if (xvfb > 0) std::printf("  Xvfb           %.2f %%\n", percent(x0, x1));
    };
    stretch("the cursor blinking", 4, 6);
    stretch("the cursor's blinking stopped", 16, seconds);
    kill(morz, SIGTERM);
    waitpid(morz, nullptr, 0);
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    std::string rm = std::string("rm -rf ") + dir;
    return std::system(rm.c_str()) == 0 ? 0 : 1;
}
