// Whether a path leads to the very file an open descriptor writes to, so that writing the
// path would replace what the descriptor holds (for example "/dev/stdout" while standard
// output is a file).
#pragma once

#include <string>

namespace tamrilo {

// True when `fd` is a regular file and `path` (its links followed) names the same file, by
// device and inode. A pipe, a terminal or a device is never a replaced file, so false then;
// also when either cannot be examined.
bool namesSameRegularFile(const std::string& path, int fd);
// True when both paths lead to the same regular file, by device and inode.
bool namesSameRegularFile(const std::string& path, const std::string& other);

}  // namespace tamrilo
