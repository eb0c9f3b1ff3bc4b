/*
 * Runs gnuplot as a child process, feeds it a script and collects the picture it writes.
 * run_gnuplot connects a socket pair and two pipes, spawns the child and serves all three channels
 * from one poll loop under a deadline. The loop normally ends when both the picture and the
 * message pipe reach end of file; then the child is reaped, and its status, its last message line
 * and the bytes received decide the result.
 */
#include "tools/progress/gnuplot.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace progress {

namespace {

// Owns one descriptor, with -1 for none. close resets fd, so closing early and again in the
// destructor does no harm. Copying is deleted because two owners would close the same number
// twice, perhaps after it had been reused.
struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The last line of gnuplot's messages, which names the fault (the ones above show the command).
std::string last_line(const std::string& text) {
    // Trailing blanks and empty lines are cut first, so "a\n  b: c\n\n" gives "b: c". Text of
    // blanks only gives an empty string, which leaves the caller's message without a suffix.
    size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    size_t start = text.rfind('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    start = text.find_first_not_of(" \t", start);
    std::string line = text.substr(start, end + 1 - start);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return line.size() > 200 ? line.substr(0, 200) : line;
}

// Makes one read and appends what came. End of file or a real error clears open, which takes the
// descriptor out of the next poll; EINTR and EAGAIN leave it open for another try.
bool read_some(int fd, std::string& into, bool& open) {
    char buffer[65536];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, size_t(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) open = false;
    return n >= 0 || errno == EINTR || errno == EAGAIN;
}

}  // namespace

GnuplotResult run_gnuplot(const std::string& script, std::string& output, std::string& error, const GnuplotRun& run) {
    output.clear();
    error.clear();
    // The script goes through a socket, not a pipe: a gnuplot that stops reading early then
    // gives an error on send, never a SIGPIPE that would end this program.
    int in_pair[2], out_pipe[2], err_pipe[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) {
        error = std::string("cannot start gnuplot: ") + std::strerror(errno);
        return GnuplotResult::failed;
    }
    Fd in_parent, in_child, out_parent, out_child, err_parent, err_child;
    in_parent.fd = in_pair[0];
    in_child.fd = in_pair[1];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        error = std::string("cannot start gnuplot: ") + std::strerror(errno);
        return GnuplotResult::failed;
    }
    out_parent.fd = out_pipe[0];
    out_child.fd = out_pipe[1];
    err_parent.fd = err_pipe[0];
    err_child.fd = err_pipe[1];
    ::shutdown(in_child.fd, SHUT_WR);  // gnuplot only reads its standard input

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not inherit close-on-exec, so the child keeps just these three,
    // while the originals close themselves at exec.
    posix_spawn_file_actions_adddup2(&actions, in_child.fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_child.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_child.fd, STDERR_FILENO);
    // gnuplot's own signal handling, whatever this program's is.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // -d: none of the user's initialization files, so every picture is drawn the same
    std::string program = run.program, defaults_only = "-d";
    char* argv[] = {program.data(), defaults_only.data(), nullptr};
    pid_t pid = -1;
    int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawnp returns the error number itself instead of setting errno, hence
    // strerror(spawned) below.
    if (spawned == ENOENT) return GnuplotResult::missing;
    if (spawned != 0) {
        error = "cannot start gnuplot: " + std::string(std::strerror(spawned));
        return GnuplotResult::failed;
    }
    // The parent must drop its copies of the child's ends: while it held the write ends open, the
    // output pipes would never reach end of file and the loop would run into the deadline.
    in_child.close();
    out_child.close();
    err_child.close();
    // Without O_NONBLOCK a send of a long script could block while gnuplot itself waits for its
    // full output pipe to be emptied, and neither would move again.
    for (int fd : {in_parent.fd, out_parent.fd, err_parent.fd}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(run.timeout_ms);
    size_t written = 0;
    bool out_open = true, err_open = true, timed_out = false, too_big = false;
    std::string messages;
    while (out_open || err_open) {
        // Closing the socket is how gnuplot learns that the script is complete. It stands at the
        // top of the loop so that an empty script is ended too; in later rounds the call does
        // nothing.
        if (written == script.size()) in_parent.close();
        long left = long(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd fds[3];
        nfds_t n = 0;
        if (out_open) fds[n++] = {out_parent.fd, POLLIN, 0};
        if (err_open) fds[n++] = {err_parent.fd, POLLIN, 0};
        if (in_parent.fd >= 0) fds[n++] = {in_parent.fd, POLLOUT, 0};
        int ready = ::poll(fds, n, int(left > 1000 ? 1000 : left));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == out_parent.fd) {
                read_some(out_parent.fd, output, out_open);
            } else if (fds[i].fd == err_parent.fd) {
                read_some(err_parent.fd, messages, err_open);
                if (messages.size() > 65536) messages.erase(0, messages.size() - 65536);  // the last words count
            } else {
                // A send may take only part of the script, so written marks where the next one
                // starts. On a lasting error written jumps to the end, which makes the next round
                // close the socket while output is still collected.
                ssize_t sent = ::send(in_parent.fd, script.data() + written, script.size() - written, MSG_NOSIGNAL);
                if (sent > 0) written += size_t(sent);
                else if (sent < 0 && errno != EAGAIN && errno != EINTR) written = script.size();  // it stopped reading
            }
        }
        // Tested after the append, so output can pass the limit by up to one 64 KiB read before
        // the loop stops.
        if (output.size() > run.max_output) {
            too_big = true;
            break;
        }
    }
    // The kill must come before waitpid, which would otherwise wait for a child that may still be
    // running.
    if (timed_out || too_big) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    std::string said = last_line(messages);
    // The two limits are tested before the exit status, because the SIGKILL sent above would
    // otherwise be reported as an ordinary end by signal.
    if (timed_out) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", run.timeout_ms / 1000.0);
        error = std::string("gnuplot did not finish within ") + seconds + " s and was stopped";
    } else if (too_big) {
        error = "gnuplot gave a picture of more than " + std::to_string(run.max_output >> 20) + " MB";
    } else if (WIFSIGNALED(status)) {
        error = "gnuplot was ended by signal " + std::to_string(WTERMSIG(status));
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "gnuplot failed with exit status " + std::to_string(WEXITSTATUS(status)) +
                (said.empty() ? "" : ": " + said);
    } else if (output.empty()) {
        error = "gnuplot gave no picture" + (said.empty() ? "" : ": " + said);
    } else {
        return GnuplotResult::done;
    }
    // Drops a partial picture, so a caller finds bytes in output only together with done.
    output.clear();
    return GnuplotResult::failed;
}

}  // namespace progress
