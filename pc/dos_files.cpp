// DOS files of the current directory with the C runtime's text mode: CR LF reads as LF, a Ctrl+Z
// byte ends the file, and LF is written as CR LF. Names are matched without regard to case.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos_file.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace pc {

bool plain_name(const char* name) { return name && *name && std::strchr(name, '/') == nullptr; }

namespace {

// The path of the directory entry whose name equals name without regard to case, if any.
bool find_entry(const std::string& dir, const char* name, std::string& found) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name) == 0) {
            found = e->d_name;
            ok = true;
            if (std::strcmp(e->d_name, name) == 0) break;  // an exact match wins
        }
    }
    closedir(d);
    return ok;
}

}  // namespace

std::string resolve(const char* name) { return resolve_in(machine().files_dir(), name); }

std::string resolve_in(const std::string& dir, const char* name) {
    std::string found;
    if (find_entry(dir, name, found)) return dir + "/" + found;
    return dir + "/" + name;
}

namespace {

bool same_letter(char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); }

// * takes any run of characters, ? one. When a later character fails, only the last * takes
// one character more: the earlier ones never need to (any run the last one could skip, an
// earlier one could as well), so the work stays within the product of the two lengths.
bool wildcard_match(const char* pat, const char* s) {
    const char* star = nullptr;     // the last * met
    const char* star_took = nullptr;  // the end of the run it takes so far
    while (*s) {
        if (*pat == '*') {
            star = pat++;
            star_took = s;
        } else if (*pat && (*pat == '?' || same_letter(*pat, *s))) {
            ++pat;
            ++s;
        } else if (star) {
            pat = star + 1;
            s = ++star_took;
        } else {
            return false;
        }
    }
    while (*pat == '*') ++pat;
    return *pat == 0;
}

// As DOS: a name without an extension has an empty one, which "*.*" or "NAME.?" also matches.
bool dos_match(const char* pat, const char* name) {
    if (wildcard_match(pat, name)) return true;
    const char* dot = std::strrchr(pat, '.');
    if (!dot || std::strchr(name, '.') || std::strspn(dot + 1, "*?") != std::strlen(dot + 1)) return false;
    return wildcard_match(std::string(pat, size_t(dot - pat)).c_str(), name);
}

}  // namespace

// Only regular files are opened: a FIFO, a device or a directory under the name is a file
// that cannot be opened, and the open never waits for a writer or a reader to come.
File* file_open(const char* name, const char* mode) {
    set_fault(FileFault::none);
    if (!plain_name(name)) {
        set_fault(FileFault::missing);
        return nullptr;
    }
    return open_path(resolve(name), mode, false);
}

File* open_path(const std::string& path, const char* mode, bool no_follow) {
    bool update = std::strchr(mode, '+') != nullptr;
    int flags = update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
    if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
    if (no_follow) flags |= O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        set_fault_from_errno(errno);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, flags & O_APPEND) != 0) {
        set_fault(FileFault::not_regular);
        ::close(fd);
        return nullptr;
    }
    File* f = new File;
    f->text = std::strchr(mode, 'b') == nullptr;
    if (mode[0] == 'r' && !update) {
        f->fd = fd;
        f->buffer.resize(1 << 16);
        return f;
    }
    char m[4] = {mode[0], 'b', 0, 0};
    if (update) m[2] = '+';
    f->fp = fdopen(fd, m);
    if (!f->fp) {
        ::close(fd);
        delete f;
        return nullptr;
    }
    return f;
}

namespace {

constexpr size_t kSmallBlock = 4096;

// Up to size bytes of the file from start into the buffer; false at the end or on an error.
bool read_block(File* f, int64_t start, size_t size) {
    f->buffer_start = start;
    f->pos = f->len = 0;
    ssize_t n;
    do {
        n = ::pread(f->fd, f->buffer.data(), size, off_t(start));
    } while (n < 0 && errno == EINTR);
    if (n < 0) f->failed = true;
    if (n <= 0) return false;
    f->len = size_t(n);
    return true;
}

// The next byte of a file opened for reading, or -1 at its end or on an error.
int next_byte(File* f) {
    if (f->pos == f->len) {
        if (f->drained) return -1;
        size_t size = f->small_read ? kSmallBlock : f->buffer.size();
        f->small_read = false;
        if (!read_block(f, f->buffer_start + int64_t(f->len), size)) {
            f->drained = true;
            return -1;
        }
    }
    return f->buffer[f->pos++];
}

int stream_getc(File* f) {
    int c = std::fgetc(f->fp);
    if (c == EOF && std::ferror(f->fp)) f->failed = true;
    return c == EOF ? -1 : c;
}

}  // namespace

int file_getc(File* f) {
    if (f->at_end) return -1;
    int c = f->fp ? stream_getc(f) : next_byte(f);
    if (c < 0 || !f->text) return c;
    if (c == 0x1A) {
        f->at_end = true;
        int next = f->fp ? stream_getc(f) : next_byte(f);
        if (next >= 0) {
            f->rest_after_end = true;
            if (f->fp) {
                std::ungetc(next, f->fp);
            } else {
                --f->pos;
            }
        }
        return -1;
    }
    if (c == '\r') {
        int next = f->fp ? stream_getc(f) : next_byte(f);
        if (next == '\n') return '\n';
        if (next >= 0) {
            if (f->fp) {
                std::ungetc(next, f->fp);
            } else {
                --f->pos;
            }
        }
    }
    return c;
}

int file_putc(int c, File* f) {
    if (!f->fp) {
        f->failed = true;
        return -1;
    }
    if (f->text && c == '\n' && std::fputc('\r', f->fp) == EOF) {
        f->failed = true;
        return -1;
    }
    if (std::fputc(c, f->fp) == EOF) {
        f->failed = true;
        return -1;
    }
    return c & 0xFF;
}

int file_puts(const char* s, File* f) {
    for (; *s; ++s) {
        if (file_putc((unsigned char)*s, f) < 0) return -1;
    }
    return 0;
}

int file_printf(File* f, const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) {
        f->failed = true;
        return -1;
    }
    std::string s = size_t(n) < sizeof buf ? std::string(buf, size_t(n)) : std::string();
    if (size_t(n) >= sizeof buf) {
        s.resize(size_t(n) + 1);
        va_start(ap, fmt);
        std::vsnprintf(s.data(), s.size(), fmt, ap);
        va_end(ap);
        s.resize(size_t(n));
    }
    return file_puts(s.c_str(), f) < 0 ? -1 : n;
}

int file_seek(File* f, int64_t offset, int whence) {
    f->at_end = false;
    if (f->fp) return fseeko(f->fp, off_t(offset), whence) == 0 ? 0 : -1;
    f->drained = false;
    int64_t base = 0;
    if (whence == SEEK_CUR) base = file_tell(f);
    if (whence == SEEK_END) {
        struct stat st {};
        if (fstat(f->fd, &st) != 0) return -1;
        base = int64_t(st.st_size);
    }
    if (offset > 0 ? base > INT64_MAX - offset : base < INT64_MIN - offset) return -1;
    int64_t target = base + offset;
    if (target < 0) return -1;
    if (target >= f->buffer_start && target <= f->buffer_start + int64_t(f->len)) {
        f->pos = size_t(target - f->buffer_start);
        return 0;
    }
    // Just before the buffer: the block that ends at it.
    if (target < f->buffer_start && f->buffer_start - target <= int64_t(kSmallBlock)) {
        int64_t end = f->buffer_start;
        int64_t start = end > int64_t(kSmallBlock) ? end - int64_t(kSmallBlock) : 0;
        if (read_block(f, start, size_t(end - start)) && target < start + int64_t(f->len)) {
            f->pos = size_t(target - start);
            return 0;
        }
    }
    f->buffer_start = target;
    f->pos = f->len = 0;
    f->small_read = true;
    return 0;
}

int64_t file_tell(File* f) { return f->fp ? int64_t(ftello(f->fp)) : f->buffer_start + int64_t(f->pos); }

int file_error(File* f) { return f->failed || (f->fp && std::ferror(f->fp)); }

int file_has_rest(File* f) { return f->rest_after_end ? -1 : 0; }

int file_close(File* f) {
    if (f->replacing) return close_replacement(f);
    bool bad = f->failed;
    if (f->fp) {
        if (std::ferror(f->fp) || std::fflush(f->fp) != 0) bad = true;
        if (std::fclose(f->fp) != 0) bad = true;
    } else if (::close(f->fd) != 0) {
        bad = true;
    }
    delete f;
    return bad ? -1 : 0;
}

int file_rename(const char* from, const char* to) {
    if (!plain_name(from) || !plain_name(to)) return -1;
    return std::rename(resolve(from).c_str(), resolve(to).c_str()) == 0 ? 0 : -1;
}

int file_remove(const char* name) {
    if (!plain_name(name)) return -1;
    return std::remove(resolve(name).c_str()) == 0 ? 0 : -1;
}

struct Search {
    DIR* dir;
    std::string pattern;
    std::string path;
    uint8_t attrib;  // the hidden, system and directory entries wanted
};

namespace {

constexpr uint8_t SPECIAL_ATTRIBS = 0x02 | 0x04 | 0x10;

uint8_t entry_attrib(const char* name, const struct stat& st) {
    uint8_t a = S_ISDIR(st.st_mode) ? 0x10 : S_ISREG(st.st_mode) ? 0x20 : 0x04;
    if (name[0] == '.') a |= 0x02;
    return a;
}

}  // namespace

int find_next(FindData& fd) {
    auto* s = static_cast<Search*>(fd.handle);
    if (!s) return -1;
    while (dirent* e = readdir(s->dir)) {
        if (std::strcmp(e->d_name, ".") == 0) continue;
        if (!dos_match(s->pattern.c_str(), e->d_name)) continue;
        if (std::strlen(e->d_name) >= sizeof fd.name) continue;
        struct stat st {};
        if (stat((s->path + "/" + e->d_name).c_str(), &st) != 0) continue;
        uint8_t attrib = entry_attrib(e->d_name, st);
        if (attrib & SPECIAL_ATTRIBS & ~s->attrib) continue;
        std::strcpy(fd.name, e->d_name);
        fd.size = uint64_t(st.st_size);
        fd.attrib = attrib;
        return 0;
    }
    return -1;
}

int find_first(const char* pattern, FindData& fd) { return find_first(pattern, fd, SPECIAL_ATTRIBS); }

int find_first(const char* pattern, FindData& fd, uint8_t attrib) {
    find_close(fd);
    std::string dir = machine().files_dir();
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    fd.handle = new Search{d, pattern, dir, attrib};
    return find_next(fd);
}

void find_close(FindData& fd) {
    if (auto* s = static_cast<Search*>(fd.handle)) {
        closedir(s->dir);
        delete s;
    }
    fd.handle = nullptr;
}

}  // namespace pc
