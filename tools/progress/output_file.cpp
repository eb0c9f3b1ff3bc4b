/*
 * Writes the contents to a scratch file in the target's directory, gives it its mode, syncs it and
 * renames it over the target. The first error is kept in err and skips the steps after it, except
 * the close. A failure past the scratch file's creation ends in one place, which removes that file
 * and reports.
 */
#include "tools/progress/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/visible_text.h"

namespace progress {

namespace {
bool fail(std::string& error, const std::string& path, const char* what, int err) {
    error = "cannot write " + pc::visible_text(path) + ": " + what + (err ? std::string(": ") + std::strerror(err) : "");
    return false;
}

// The mask can only be read by setting it, so it is set to 0 and put straight back.
mode_t current_umask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
}  // namespace

bool replace_file(const std::string& path, const std::string& contents, std::string& error) {
    if (path.empty()) return fail(error, path, "no file name", 0);
    struct stat old {};
    bool existed = ::stat(path.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return fail(error, path, "it is not a regular file", 0);

    // dir keeps its slash: "out/a.csv" gives "out/.a.csv.XXXXXX", in the same directory because
    // rename cannot cross file systems.
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string scratch = dir + "." + base + ".XXXXXX";
    int fd = ::mkstemp(scratch.data());
    if (fd < 0) return fail(error, path, "no scratch file beside it", errno);

    const char* p = contents.data();
    size_t left = contents.size();
    int err = 0;
    while (left > 0 && err == 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        else p += n, left -= size_t(n);
    }
    // An existing file keeps its permissions; a new one gets the usual ones.
    mode_t mode = existed ? (old.st_mode & 07777) : mode_t(0666 & ~current_umask());
    // mkstemp creates the file for its owner alone, so the mode has to be set.
    if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
    // Synced before the rename, so that a crash cannot leave the name on unwritten data.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(scratch.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(scratch.c_str());
        return fail(error, path, "the write failed", err);
    }
    return true;
}

}  // namespace progress
