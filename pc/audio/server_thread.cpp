/*
 * Finds out from /proc and the kernel which processor a sound server's audio thread last ran on.
 * The first function matches this process's open descriptors against a socket path and asks the
 * kernel for the peer's pid; the second accepts such a pid and picks among its threads. Neither
 * keeps any state, so a result is a snapshot that can age at once. A pid of 0 from the first gives
 * -1 from the second.
 */
#include "pc/audio/server_thread.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pc::audio {

namespace {
// Each entry of a directory but . and ..
template <class F>
void each_entry(const std::string& dir, F f) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') f(std::string(e->d_name));
    closedir(d);
}
}  // namespace

pid_t socket_peer_pid(const std::string& path) {
    if (path.empty() || path.size() >= sizeof(sockaddr_un::sun_path)) return 0;
    pid_t found = 0;
    each_entry("/proc/self/fd", [&](const std::string& name) {
        if (found) return;
        int fd = std::atoi(name.c_str());
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        // An unnamed peer returns only the address family, so the length is tested before the path
        // is compared. Descriptors that are not sockets fail in getpeername and are passed over.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX ||
            length <= offsetof(sockaddr_un, sun_path) || path != peer.sun_path)
            return;
        ucred cred{};
        socklen_t size = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.pid > 0) found = cred.pid;
    });
    return found;
}

int realtime_thread_cpu(pid_t pid) {
    if (pid <= 0) return -1;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    int cpu = -1;
    unsigned long long busiest = 0;
    each_entry(tasks, [&](const std::string& tid) {
        std::ifstream in(tasks + "/" + tid + "/stat");
        std::string line;
        if (!std::getline(in, line)) return;
        // The fields after the command's closing parenthesis, from the state (field 3) on.
        size_t close = line.rfind(')');
        if (close == std::string::npos) return;
        // Cutting at the last parenthesis keeps a command name such as "a) b" from shifting the
        // field numbers.
        std::istringstream fields(line.substr(close + 1));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        int processor = -1;
        unsigned rt_priority = 0;
        for (int n = 3; n <= 40 && fields >> field; ++n) {
            if (n == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
            if (n == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
            if (n == 39) processor = std::atoi(field.c_str());
            if (n == 40) rt_priority = unsigned(std::strtoul(field.c_str(), nullptr, 10));
        }
        if (rt_priority == 0 || processor < 0) return;
        // The first real-time thread is taken even with no time used. After that 300 + 50 ticks
        // replace 200, and a tie keeps the earlier thread.
        if (cpu < 0 || utime + stime > busiest) {
            cpu = processor;
            busiest = utime + stime;
        }
    });
    return cpu;
}

}  // namespace pc::audio
