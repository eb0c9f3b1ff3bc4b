#include "pc/host/host_printer.h"

#include "pc/dos_file.h"
#include "pc/thread_cpu.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace pc {

std::string find_on_path(const char* name, const char* path) {
    std::string dirs = path ? path : "/bin:/usr/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        std::string file = dir + "/" + name;
        struct stat st {};
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0) return file;
    }
    return {};
}

bool printer_setting_valid(const char* setting) {
    if (setting == nullptr) return true;
    std::string s = setting;
    return s == "lp" || s == "none" || (s.rfind("file:", 0) == 0 && s.size() > 5);
}

HostPrinter::HostPrinter(const char* setting, const char* path, std::chrono::milliseconds pause) : pause_(pause) {
    std::string s = setting ? setting : "lp";
    if (s == "lp") {
        target_ = find_on_path("lp", path);
        mode_ = target_.empty() ? Mode::none : Mode::spooler;
    } else if (s.rfind("file:", 0) == 0 && s.size() > 5) {
        target_ = s.substr(5);
        mode_ = Mode::file;
    }
    // "none" (and a value refused at the start): no printer.
}

HostPrinter::~HostPrinter() {
    if (spooler_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        spooler_.join();
    }
    if (fd_ >= 0) close(fd_);
}

uint8_t HostPrinter::status() {
    if (mode_ == Mode::none) return OFF_LINE;
    if (failed_.exchange(false)) return IO_ERROR;
    if (mode_ == Mode::file && fd_ < 0) {
        // Another user's link at the file's name leads nowhere, as for the document.
        std::string file;
        if (!own_target(target_, file)) return IO_ERROR;
        fd_ = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (fd_ < 0) return IO_ERROR;
    }
    return READY;
}

uint8_t HostPrinter::put(uint8_t c) {
    if (mode_ == Mode::none) return OFF_LINE;
    if (mode_ == Mode::file) {
        ssize_t n = -1;
        if (fd_ >= 0) {
            do n = write(fd_, &c, 1);
            while (n < 0 && errno == EINTR);
        }
        if (n == 1) return READY;
        failed_ = true;
        return IO_ERROR;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_.push_back(c);
        last_byte_ = std::chrono::steady_clock::now();
    }
    if (!spooler_.joinable()) spooler_ = std::thread([this] { run_spooler(); });
    wake_.notify_one();
    return READY;
}

// Hands each job to lp once no byte has come for the pause (or at once when stopping).
void HostPrinter::run_spooler() {
    // Started by the machine, which keeps to one processor: the spooler and lp need not.
    release_thread_cpus();
    // A write to an lp that has gone fails with EPIPE here instead of ending the program.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (job_.empty()) {
            if (stopping_) return;
            wake_.wait(lock);
            continue;
        }
        auto due = last_byte_ + pause_;
        if (!stopping_ && std::chrono::steady_clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        std::vector<uint8_t> job;
        job.swap(job_);
        lock.unlock();
        if (!send_job(job)) failed_ = true;
        lock.lock();
    }
}

// Runs lp without a shell, the job on its standard input, its messages to /dev/null; true when
// lp took the job.
bool HostPrinter::send_job(const std::vector<uint8_t>& job) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // none of the trainer's files
#endif
    // lp starts with no signal blocked and SIGINT, SIGPIPE, SIGXFSZ at their defaults, whatever the
    // trainer has set for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char arg0[] = "lp";
    char arg1[] = "-s";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, target_.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(pipe_fds[0]);

    bool ok = rc == 0;
    for (size_t done = 0; ok && done < job.size();) {
        ssize_t n = write(pipe_fds[1], job.data() + done, job.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    close(pipe_fds[1]);
    if (rc != 0) return false;

    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return ok && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

}  // namespace pc
