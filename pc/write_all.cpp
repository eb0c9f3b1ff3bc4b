/*
 * Repeats the write call from where the last one stopped, so a partial write loses nothing.
 */
#include "pc/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace pc {

bool write_all(int fd, const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        s += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace pc
