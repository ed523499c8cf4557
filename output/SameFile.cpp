/*
 * Compares device and inode numbers from stat, so links and different spellings of one path still
 * match; inode numbers alone can repeat across file systems.
 */
#include "output/SameFile.h"

#include <sys/stat.h>

namespace tamrilo {

bool namesSameRegularFile(const std::string& path, int fd) {
    struct stat open {};
    struct stat named {};
    // The order matters: the fields are compared only after both calls have succeeded and filled
    // them.
    return ::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && ::stat(path.c_str(), &named) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool namesSameRegularFile(const std::string& path, const std::string& other) {
    struct stat first {};
    struct stat second {};
    return ::stat(other.c_str(), &second) == 0 && S_ISREG(second.st_mode) &&
           ::stat(path.c_str(), &first) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace tamrilo
