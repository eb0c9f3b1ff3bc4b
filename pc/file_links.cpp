// Symbolic links on the way to the files the program writes back, followed by the kernel's
// protected-symlinks rule whatever the system's setting: only links of the user or of root,
// and only to a file of the user or of root. A link another user planted in a shared
// directory so leads nowhere. Also the fault of the latest file call.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos_file.h"
#include "pc/pc.h"

namespace pc {

namespace {
FileFault g_fault = FileFault::none;

bool trusted_owner(uid_t uid) { return uid == 0 || uid == geteuid(); }

int64_t now_realtime_ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
const int64_t g_start_ns = now_realtime_ns();
}  // namespace

int64_t process_start_ns() { return g_start_ns; }

void set_fault(FileFault fault) { g_fault = fault; }

FileFault fault_from_errno(int err) {
    switch (err) {
    case 0: return FileFault::none;
    case ENOENT: return FileFault::missing;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return FileFault::denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileFault::full;
    case ELOOP: return FileFault::untrusted_link;
    case EISDIR:
    case ENXIO:
    case ENODEV: return FileFault::not_regular;
    case EEXIST: return FileFault::exists;
    case EWOULDBLOCK: return FileFault::locked;
    default: return FileFault::other;
    }
}

void set_fault_from_errno(int err) { g_fault = fault_from_errno(err); }

FileFault file_fault() { return g_fault; }

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool own_target(const std::string& start, std::string& target, bool* linked) {
    std::string path = start;
    if (linked) *linked = false;
    bool followed = false;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                set_fault_from_errno(errno);
                return false;
            }
            target = path;  // a file still to be made, where the links lead
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (followed && !trusted_owner(st.st_uid)) {
                set_fault(FileFault::untrusted_link);
                return false;
            }
            target = path;
            return true;
        }
        if (!trusted_owner(st.st_uid)) {
            set_fault(FileFault::untrusted_link);
            return false;
        }
        char to[PATH_MAX];
        ssize_t n = readlink(path.c_str(), to, sizeof to - 1);
        if (n < 0) {
            set_fault_from_errno(errno);
            return false;
        }
        to[n] = 0;
        path = to[0] == '/' ? std::string(to) : directory_of(path) + "/" + to;
        followed = true;
        if (linked) *linked = true;
    }
    set_fault(FileFault::untrusted_link);  // links that go round
    return false;
}

File* file_open_own(const char* name, const char* mode) {
    set_fault(FileFault::none);
    if (!plain_name(name)) {
        set_fault(FileFault::missing);
        return nullptr;
    }
    std::string target;
    if (!own_target(resolve(name), target)) return nullptr;
    // The target is opened without following a link: one put there since the look is not taken.
    return open_path(target, mode, true);
}

FileStamp file_stamp(const char* name) {
    FileStamp s;
    std::string target;
    struct stat st {};
    if (!plain_name(name) || !own_target(resolve(name), target) || lstat(target.c_str(), &st) != 0) return s;
    s.exists = true;
    s.device = uint64_t(st.st_dev);
    s.inode = uint64_t(st.st_ino);
    s.size = uint64_t(st.st_size);
    s.modified_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

}  // namespace pc
