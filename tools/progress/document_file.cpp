/*
 * Reads a regular file whole into memory and tells when a file was last modified.
 * read_document_file opens first, then judges type and size with fstat on that descriptor, so the
 * checks and the read concern the same file even if the path is replaced meanwhile.
 */
#include "tools/progress/document_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace progress {

bool read_document_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
    bytes.clear();
    // O_NONBLOCK: a FIFO named like a document must not hold the reader up.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = false;
    if (::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        reason = "is a directory";
    } else if (!S_ISREG(st.st_mode)) {
        reason = "is not a regular file";
    } else if (uint64_t(st.st_size) > DOCUMENT_BYTES_MAX) {
        reason = "is larger than any copy document (64 MiB)";
    } else {
        bytes.resize(size_t(st.st_size));
        size_t have = 0;
        ok = true;
        // read may return fewer bytes than asked for, so the loop goes on from have until the size
        // seen by fstat is reached; bytes appended later are not read.
        while (have < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                reason = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) break;  // it shrank while being read: take what is there
            have += size_t(n);
        }
        bytes.resize(have);
    }
    ::close(fd);
    return ok;
}

int64_t modification_time(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    // For example, 2 s and 5 ns give 2000000005.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace progress
