#include "output/AtomicFile.h"

#include "image/Failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tamrilo {

namespace {

Failure reason(int error) {
    return systemFailure(FailureKind::Unwritable, error);
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::optional<Failure> writeFileAtomically(const std::string& path, std::string_view bytes) {
    // The file the bytes belong in: the target of a symbolic link, the path itself otherwise.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            // A link that leads nowhere: renaming onto its name would replace the link itself.
            return reason(errno);
        }
        target = resolved;
        std::free(resolved);
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A FIFO or a device keeps its name: it must not be swapped for a plain file.
    if (exists && !S_ISREG(existing.st_mode)) {
        return S_ISDIR(existing.st_mode)
                   ? reason(EISDIR)
                   : Failure{FailureKind::Unwritable, "keine gewöhnliche Datei"};
    }
    // A short name of its own in the same folder (so that the rename stays on one file
    // system): any name the target may have, up to the longest, leaves room for it.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    std::string temp = folder + ".tamrilo-XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');

    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return reason(errno);
    }
    temp = pattern.data();
    const auto fail = [&](int error) -> std::optional<Failure> {
        ::close(fd);
        ::unlink(temp.c_str());
        return reason(error);
    };

    // A replaced file keeps its owner and group where this process may give them (root, or a
    // group of its own), as editors do; before the mode, since a change of owner may clear
    // set-ID bits.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            (void)!::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
        }
    }
    const mode_t mode = exists ? existing.st_mode & 07777 : newFileMode();
    if (::fchmod(fd, mode) != 0) {
        return fail(errno);
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // On the disk before it takes the name: a crash must not leave an empty file behind.
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return reason(error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return reason(error);
    }
    return std::nullopt;
}

}  // namespace tamrilo
