// The document's advisory lock (flock on the open file, so that it ends with the program,
// however it ends), the scratch files left by ended programs, and two small file calls.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "pc/dos_file.h"
#include "pc/pc.h"

namespace pc {

namespace {
// An empty path means no document; a path with fd -1 is one whose lock waits for the file to be
// made.
struct Lock {
    std::string path;  // the locked document, as its links lead
    int fd = -1;       // -1 while the file does not exist yet
};
Lock g_lock;

// The name is a dot, base, a dot and six more characters: for base A.DOC, 5 long, an entry of 13
// such as .A.DOC.x7Qp2z matches.
bool is_scratch_of(const char* entry, const std::string& base) {
    size_t n = std::strlen(entry);
    if (n != base.size() + 8 || entry[0] != '.' || std::strncmp(entry + 1, base.c_str(), base.size()) != 0) return false;
    return entry[base.size() + 1] == '.';
}
}  // namespace

void file_unlock() {
    if (g_lock.fd >= 0) ::close(g_lock.fd);
    g_lock = Lock{};
}

int file_lock(const char* name) {
    // The earlier lock goes first, so a failure below leaves nothing locked.
    file_unlock();
    set_fault(FileFault::none);
    std::string target;
    if (!plain_name(name) || !own_target(resolve(name), target)) return -1;
    // The links are already resolved, so a link found here now makes the open fail. Reading access
    // is enough for flock.
    int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            set_fault_from_errno(errno);
            return -1;
        }
        g_lock.path = target;  // locked when a replacement makes it
        return 0;
    }
    // Does not wait: a lock held elsewhere gives EWOULDBLOCK, reported as locked.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        set_fault_from_errno(errno);
        ::close(fd);
        return -1;
    }
    g_lock.path = target;
    g_lock.fd = fd;
    return 0;
}

// The flock belongs to the open file and not to its name, so after a replacement the old
// descriptor guards a file no longer under that name. On true g_lock owns fd and will close it; on
// false it stays the caller's.
bool lock_moves_to(const std::string& target, int fd) {
    if (g_lock.path.empty() || g_lock.path != target || fd < 0) return false;
    if (g_lock.fd >= 0) ::close(g_lock.fd);
    g_lock.fd = fd;
    return true;
}

int file_leftovers(const char* name, char (*out)[64], int max) {
    if (!plain_name(name)) return 0;
    std::string path = resolve(name);
    std::string dir = directory_of(path), base = base_of(path);
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    int found = 0;
    while (dirent* e = readdir(d)) {
        if (found >= max) break;
        // Longer names are skipped, so that the copy into out fits with its ending zero.
        if (!is_scratch_of(e->d_name, base) || std::strlen(e->d_name) >= sizeof out[0]) continue;
        std::string p = dir + "/" + e->d_name;
        int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        bool ours = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
        int64_t modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        // A replacement under way holds its scratch file's lock.
        bool free = ours && modified < process_start_ns() && flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        // The lock was taken only as a test, and the close above has dropped it again.
        if (free) std::strcpy(out[found++], e->d_name);
    }
    closedir(d);
    return found;
}

// Binary mode compares CR and Ctrl+Z as plain bytes. Returns 0 for equal files.
int file_compare(const char* a, const char* b) {
    File* fa = file_open(a, "rb");
    File* fb = fa ? file_open(b, "rb") : nullptr;
    int result = fa && fb ? 0 : -1;
    while (result == 0) {
        int ca = file_getc(fa), cb = file_getc(fb);
        // At the end of the shorter file -1 meets a byte and differs; two ends together leave the
        // result 0.
        if (ca != cb) result = -1;
        if (ca < 0) break;
    }
    // A read error also yields -1, so without this check a failed read could pass for a common
    // end.
    if (fa && (file_error(fa) || (fb && file_error(fb)))) result = -1;
    if (fa) file_close(fa);
    if (fb) file_close(fb);
    return result;
}

int file_rename_new(const char* from, const char* to) {
    set_fault(FileFault::none);
    if (!plain_name(from) || !plain_name(to)) return -1;
    std::string a = resolve(from), b = resolve(to);
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // The file system or the kernel lacks the no-replace rename. link also refuses an existing
    // name, so the fallback overwrites nothing; if unlink then fails, the file keeps both names.
    if (errno == EINVAL || errno == ENOSYS) {
        if (link(a.c_str(), b.c_str()) == 0) return unlink(a.c_str()) == 0 ? 0 : -1;
    }
    set_fault_from_errno(errno);
    return -1;
}

}  // namespace pc
