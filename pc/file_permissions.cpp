#include "pc/file_permissions.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <unistd.h>

namespace pc {

void copy_permissions(int from_fd, const std::string& from_path, const struct stat& from, int to_fd,
                      const std::string& to_path) {
    bool group_kept = fchown(to_fd, from.st_uid, from.st_gid) == 0 || fchown(to_fd, uid_t(-1), from.st_gid) == 0;
    // Another owner cannot be given; the file becomes the user's, as a new one would. The mode
    // and the ACL (which holds the mode where there is one) come after the owner, whose change
    // clears the set-user-ID bits.
    if (perm_copy_fd(from_path.c_str(), from_fd, to_path.c_str(), to_fd, nullptr) != 0)
        fchmod(to_fd, from.st_mode & 07777);
    // The user's and security attributes; the ACL was copied above.
    attr_copy_fd(from_path.c_str(), from_fd, to_path.c_str(), to_fd, nullptr, nullptr);
    if (!group_kept) {
        struct stat now {};
        if (fstat(to_fd, &now) == 0) fchmod(to_fd, now.st_mode & 05707);
    }
}

}  // namespace pc
