// What a file's replacement takes over from the file it replaces, besides the text.
#pragma once
#include <sys/stat.h>

#include <string>

namespace pc {

// Gives the file at to_fd the owner, group, mode, ACL and extended attributes of the file at
// from_fd (whose status is from; -1 when it cannot be opened: then owner and mode only), as far
// as the user may. A group that cannot be kept gets no rights, so that no group gains what it
// did not have.
void copy_permissions(int from_fd, const std::string& from_path, const struct stat& from, int to_fd,
                      const std::string& to_path);

}  // namespace pc
