/*
 * Picks the way to write from a stat of the path: FIFOs, character devices and sockets take the
 * bytes through a plain descriptor, anything else, a missing file included, goes to the atomic
 * writer.
 */
#include "output/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "output/AtomicFile.h"

namespace tamrilo {

// stat follows links, so a link to a FIFO counts as one; a failed stat gives false.
bool isPipeOrDevice(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
}

std::optional<Failure> writeThrough(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return systemFailure(FailureKind::Unwritable, errno);
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that returns 0 leaves no errno to report, so EIO stands for it; retrying might
        // never advance done.
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return systemFailure(FailureKind::Unwritable, error);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        return systemFailure(FailureKind::Unwritable, errno);
    }
    return std::nullopt;
}

std::optional<Failure> writeOutputFile(const std::string& path, std::string_view bytes) {
    if (isPipeOrDevice(path)) {
        return writeThrough(path, bytes);
    }
    return writeFileAtomically(path, bytes);
}

}  // namespace tamrilo
