// The replacement of a whole file: the new text is written to a hidden scratch file of a
// unique name beside the file (locked while it is written, so that a later start can tell a
// live one from one left by a program that was ended), made durable, given the old file's
// permissions, and renamed over it; until then the old file stays as it was. In a directory
// that cannot be written the text is written in place, with its room taken first and the old
// bytes put back when the write fails.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/dos_file.h"
#include "pc/file_permissions.h"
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

bool read_all(int fd, std::vector<char>& out) {
    out.clear();
    char buf[1 << 15];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.insert(out.end(), buf, buf + n);
        at += n;
    }
}

bool write_at_start(int fd, const char* data, size_t n) {
    for (size_t done = 0; done < n;) {
        ssize_t w = pwrite(fd, data + done, n - done, off_t(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = ENOSPC;
            return false;
        }
        done += size_t(w);
    }
    return true;
}

// The text written over the target in place (which keeps its inode, its other hard links and
// its permissions): the room for the whole text is taken first, so that the write cannot stop
// part way for want of space; should it fail all the same, the old bytes go back.
bool write_in_place(const std::string& target, const char* data, size_t n) {
    int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        set_fault_from_errno(errno);
        return false;
    }
    struct stat st {};
    std::vector<char> old;
    bool kept = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && read_all(fd, old) && old.size() == size_t(st.st_size);
    if (!S_ISREG(st.st_mode)) {
        set_fault(FileFault::not_regular);
        ::close(fd);
        return false;
    }
    if (int err = n > 0 ? posix_fallocate(fd, 0, off_t(n)) : 0; err != 0) {
        if (err == EINVAL || err == EOPNOTSUPP) {
            err = 0;  // a file system without it: the old bytes are the safeguard
        } else {
            if (ftruncate(fd, st.st_size) != 0) {
                // The size it had; nothing was written.
            }
            set_fault_from_errno(err);
            ::close(fd);
            return false;
        }
    }
    if (!kept && size_t(st.st_size) > n) {
        // Unreadable old bytes could not be put back: a shorter text is not written over them.
        set_fault(FileFault::denied);
        ::close(fd);
        return false;
    }
    bool ok = write_at_start(fd, data, n) && ftruncate(fd, off_t(n)) == 0 && fsync(fd) == 0;
    if (!ok) {
        set_fault_from_errno(errno);
        if (kept) {
            write_at_start(fd, old.data(), old.size());
            if (ftruncate(fd, off_t(old.size())) == 0) fsync(fd);
        }
    }
    if (::close(fd) != 0 && ok) {
        set_fault_from_errno(errno);
        ok = false;
    }
    return ok;
}

void sync_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

// How a replacement finds its target and what its scratch file takes over.
struct Plan {
    bool follow_links = true;  // else the name itself is replaced, even a link
    bool new_only = false;
    std::string like;          // the file whose permissions the text gets (else the target's)
};

File* open_replacement(const char* name, const char* mode, const Plan& plan) {
    set_fault(FileFault::none);
    if (!plain_name(name)) {
        set_fault(FileFault::missing);
        return nullptr;
    }
    std::string target = resolve(name);
    if (plan.follow_links && !own_target(target, target)) return nullptr;
    struct stat st {};
    bool exists = lstat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        set_fault_from_errno(errno);
        return nullptr;
    }
    if (exists && plan.new_only) {
        set_fault(FileFault::exists);
        return nullptr;
    }
    bool is_link = exists && S_ISLNK(st.st_mode);
    if (is_link && st.st_uid != 0 && st.st_uid != geteuid()) {
        set_fault(FileFault::untrusted_link);  // another user's link is neither followed nor replaced
        return nullptr;
    }
    if (exists && !is_link) {
        if (!S_ISREG(st.st_mode)) {
            set_fault(FileFault::not_regular);
            return nullptr;
        }
        // No write permission, for anyone: the file is kept even from root.
        if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) {
            set_fault(FileFault::denied);
            return nullptr;
        }
    }
    std::string scratch = directory_of(target) + "/." + base_of(target) + ".XXXXXX";
    int fd = mkostemp(scratch.data(), O_CLOEXEC);
    bool in_place = false;
    if (fd < 0) {
        // Only a directory that cannot be written has the file itself written over; a full
        // disk or any other failure leaves it alone.
        int err = errno;
        if ((err != EACCES && err != EPERM) || !exists || is_link) {
            set_fault_from_errno(is_link && (err == EACCES || err == EPERM) ? ELOOP : err);
            return nullptr;
        }
        in_place = true;
        scratch.clear();
    } else {
        remember_scratch(scratch);
        flock(fd, LOCK_EX | LOCK_NB);  // in use: a later start leaves it alone
        std::string from = !plan.like.empty() ? plan.like : exists && !is_link ? target : "";
        int from_fd = from.empty() ? -1 : ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat from_st {};
        if (from_fd >= 0 && fstat(from_fd, &from_st) == 0 && S_ISREG(from_st.st_mode)) {
            copy_permissions(from_fd, from, from_st, fd, scratch);
        } else if (from == target && exists && !is_link) {
            copy_permissions(-1, target, st, fd, scratch);  // a file the user may write but not read
        } else {
            mode_t mask = umask(0);
            umask(mask);
            fchmod(fd, 0666 & ~mask);
        }
        if (from_fd >= 0) ::close(from_fd);
    }
    File* f = new File;
    if (in_place) {
        f->fp = open_memstream(&f->memory, &f->memory_size);
    } else {
        f->fp = fdopen(fd, "wb");
    }
    if (!f->fp) {
        if (fd >= 0) ::close(fd);
        if (!scratch.empty()) {
            unlink(scratch.c_str());
            forget_scratch();
        }
        std::free(f->memory);
        delete f;
        set_fault(FileFault::other);
        return nullptr;
    }
    f->text = std::strchr(mode, 'b') == nullptr;
    f->replacing = true;
    f->target = target;
    f->scratch = scratch;
    f->in_place = in_place;
    f->new_only = plan.new_only;
    return f;
}

// The scratch file in the target's place: over it, or only where no file is (new_only).
bool put_in_place(const File* f) {
    if (!f->new_only) return std::rename(f->scratch.c_str(), f->target.c_str()) == 0;
    if (renameat2(AT_FDCWD, f->scratch.c_str(), AT_FDCWD, f->target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(f->scratch.c_str(), f->target.c_str()) != 0) return false;  // a file system without it
    unlink(f->scratch.c_str());
    return true;
}

}  // namespace

File* file_open_replacement(const char* name, const char* mode) { return open_replacement(name, mode, Plan{}); }

File* file_open_new(const char* name, const char* like) {
    Plan plan;
    plan.follow_links = false;
    plan.new_only = true;
    std::string from;
    if (like && plain_name(like) && own_target(resolve(like), from)) plan.like = from;
    return open_replacement(name, "w", plan);
}

int file_copy(const char* name, const char* copy) {
    set_fault(FileFault::none);
    File* in = file_open_own(name, "rb");
    if (!in) return -1;
    Plan plan;
    plan.follow_links = false;
    own_target(resolve(name), plan.like);  // the copy is as private as the file it copies
    File* out = open_replacement(copy, "wb", plan);
    bool ok = out != nullptr;
    for (int c; ok && (c = file_getc(in)) >= 0;) ok = file_putc(c, out) >= 0;
    if (file_error(in)) ok = false;
    FileFault fault = file_fault();
    file_close(in);
    if (out) {
        if (!ok) out->failed = true;
        if (file_close(out) != 0) {
            fault = file_fault();
            ok = false;
        }
    }
    if (!ok) set_fault(fault == FileFault::none ? FileFault::other : fault);
    return ok ? 0 : -1;
}

int close_replacement(File* f) {
    bool ok = !f->failed && !std::ferror(f->fp) && std::fflush(f->fp) == 0;
    if (!ok) set_fault_from_errno(errno == 0 ? EIO : errno);
    if (f->in_place) {
        std::fclose(f->fp);
        if (ok) ok = write_in_place(f->target, f->memory, f->memory_size);
        std::free(f->memory);
        delete f;
        return ok ? 0 : -1;
    }
    int fd = fileno(f->fp);
    if (ok && fsync(fd) != 0) {
        set_fault_from_errno(errno);
        ok = false;
    }
    int kept = ok ? dup(fd) : -1;  // the scratch's lock, for the locked document's new text
    if (std::fclose(f->fp) != 0 && ok) {
        set_fault_from_errno(errno);
        ok = false;
    }
    struct stat st {};
    bool linked = !f->new_only && lstat(f->target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
    if (ok && linked) {
        // A file with other hard links is written over, so that they see the new text too.
        int from = ::open(f->scratch.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<char> text;
        ok = from >= 0 && read_all(from, text);
        if (from >= 0) ::close(from);
        if (ok) ok = write_in_place(f->target, text.data(), text.size());
        unlink(f->scratch.c_str());
    } else if (ok) {
        ok = put_in_place(f);
        if (!ok) set_fault_from_errno(errno);
        // The scratch was locked from the start: the lock goes on with the new text.
        if (ok && !f->new_only && lock_moves_to(f->target, kept)) kept = -1;
    }
    if (kept >= 0) ::close(kept);
    if (!ok) unlink(f->scratch.c_str());
    forget_scratch();
    if (ok) sync_directory(directory_of(f->target));
    delete f;
    return ok ? 0 : -1;
}

void file_discard(File* f) {
    if (!f) return;
    FileFault fault = file_fault();
    f->failed = true;
    close_replacement(f);
    set_fault(fault);
}

void file_replacement_cleanup_from_signal() {
    if (g_scratch_set.exchange(false)) unlink(g_scratch);
}

}  // namespace pc
