// The replacement of a whole file: the new text is written to a hidden scratch file of a
// unique name beside the file, made durable, given the old file's mode and owner, and renamed
// over it; until then the old file stays as it was.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pc/dos_file.h"
#include "pc/pc.h"
#include "pc/write_all.h"

namespace pc {

namespace {

// The scratch file of the replacement under way, for a signal handler to remove.
char g_scratch[PATH_MAX];
std::atomic<bool> g_scratch_set{false};

void remember_scratch(const std::string& path) {
    g_scratch_set.store(false);
    if (path.size() >= sizeof g_scratch) return;
    std::memcpy(g_scratch, path.c_str(), path.size() + 1);
    g_scratch_set.store(true);
}

void forget_scratch() { g_scratch_set.store(false); }

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path stands for, symbolic links followed (also to a target that does not exist
// yet); empty when the links go round.
std::string link_target(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char to[PATH_MAX];
        ssize_t n = readlink(path.c_str(), to, sizeof to - 1);
        if (n < 0) return "";
        to[n] = 0;
        path = to[0] == '/' ? std::string(to) : directory_of(path) + "/" + to;
    }
    return "";
}


// The scratch file's text written over the target in place, which keeps its other hard links.
bool copy_in_place(const std::string& scratch, const std::string& target) {
    int from = ::open(scratch.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return false;
    int to = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    bool ok = to >= 0;
    off_t length = 0;
    char buf[1 << 15];
    while (ok) {
        ssize_t n = ::read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = write_all(to, buf, size_t(n));
        length += n;
    }
    if (ok) ok = ftruncate(to, length) == 0 && fsync(to) == 0;
    if (to >= 0 && ::close(to) != 0) ok = false;
    ::close(from);
    return ok;
}

void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

}  // namespace

File* file_open_replacement(const char* name, const char* mode) {
    if (!plain_name(name)) return nullptr;
    std::string target = link_target(resolve(name));
    if (target.empty()) return nullptr;
    struct stat st {};
    bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return nullptr;
    if (exists) {
        if (!S_ISREG(st.st_mode)) return nullptr;
        // No write permission, for anyone: the file is kept even from root.
        if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) return nullptr;
    }
    std::string dir = directory_of(target);
    std::string base = target.substr(target.rfind('/') + 1);
    std::string scratch = dir + "/." + base + ".XXXXXX";
    int fd = mkstemp(scratch.data());
    bool in_place = false;
    if (fd < 0) {
        // A directory that cannot be written: the file itself, when there is one, is written over.
        if (!exists) return nullptr;
        fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat now {};
        if (fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
            ::close(fd);
            return nullptr;
        }
        in_place = true;
        scratch.clear();
    } else {
        remember_scratch(scratch);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        if (exists) {
            if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, uid_t(-1), st.st_gid) != 0) {
                // Another owner cannot be given; the file becomes the user's, as a new one would.
            }
            fchmod(fd, st.st_mode & 07777);
        } else {
            mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
        }
    }
    FILE* fp = fdopen(fd, "wb");
    if (!fp) {
        ::close(fd);
        if (!scratch.empty()) {
            unlink(scratch.c_str());
            forget_scratch();
        }
        return nullptr;
    }
    File* f = new File;
    f->fp = fp;
    f->text = std::strchr(mode, 'b') == nullptr;
    f->replacing = true;
    f->target = target;
    f->scratch = scratch;
    f->in_place = in_place;
    return f;
}

int close_replacement(File* f) {
    bool ok = !f->failed && !std::ferror(f->fp) && std::fflush(f->fp) == 0;
    int fd = fileno(f->fp);
    if (ok && f->in_place) {
        off_t length = lseek(fd, 0, SEEK_CUR);
        ok = length >= 0 && ftruncate(fd, length) == 0;
    }
    if (ok) ok = fsync(fd) == 0;
    if (std::fclose(f->fp) != 0) ok = false;
    if (!f->in_place) {
        struct stat st {};
        bool linked = stat(f->target.c_str(), &st) == 0 && st.st_nlink > 1;
        if (ok && linked && copy_in_place(f->scratch, f->target)) {
            unlink(f->scratch.c_str());
        } else if (ok) {
            ok = std::rename(f->scratch.c_str(), f->target.c_str()) == 0;
        }
        if (!ok) unlink(f->scratch.c_str());
        forget_scratch();
        if (ok) sync_directory(directory_of(f->target));
    }
    delete f;
    return ok ? 0 : -1;
}

void file_replacement_cleanup_from_signal() {
    if (g_scratch_set.exchange(false)) unlink(g_scratch);
}

}  // namespace pc
