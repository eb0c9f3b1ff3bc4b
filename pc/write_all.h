#pragma once
#include <cstddef>

namespace pc {

// Writes all n bytes to fd, going on after interruptions; false when the descriptor fails.
// Safe to call from a signal handler.
bool write_all(int fd, const char* s, size_t n);

}  // namespace pc
