#include "image/PcxFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "image/PcxReader.h"

namespace tamrilo {

namespace {

void fail(FileBytes& out, int err) {
    out.errorNumber = err;
    out.error = std::strerror(err);
}

void failNotRegular(FileBytes& out, mode_t mode) {
    if (S_ISDIR(mode)) {
        fail(out, EISDIR);
    } else {
        out.error = "keine gewöhnliche Datei";
    }
}

void readUpToLimit(int fd, FileBytes& out, std::size_t limit) {
    out.bytes.resize(limit);
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, out.bytes.data() + got, limit - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            fail(out, errno);
            break;
        }
    }
    out.bytes.resize(got);
}

}  // namespace

FileBytes readFileBytes(const std::string& path, std::size_t limit) {
    FileBytes out;
    struct stat st {};
    // Look before opening: opening a device may already do something.
    if (::stat(path.c_str(), &st) != 0) {
        fail(out, errno);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        failNotRegular(out, st.st_mode);
        return out;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        fail(out, errno);
        return out;
    }
    // The path may have been replaced between stat and open.
    if (::fstat(fd, &st) != 0) {
        fail(out, errno);
    } else if (!S_ISREG(st.st_mode)) {
        failNotRegular(out, st.st_mode);
    } else {
        readUpToLimit(fd, out, limit);
    }
    ::close(fd);
    if (!out.ok()) {
        out.bytes.clear();
    }
    return out;
}

FileBytes readStreamBytes(int fd, std::size_t limit) {
    FileBytes out;
    readUpToLimit(fd, out, limit);
    if (!out.ok()) {
        out.bytes.clear();
    }
    return out;
}

FileBytes readPictureFile(const std::string& path) {
    return readFileBytes(path, kMaxPcxBytes);
}

FileBytes readPictureStream(int fd) {
    return readStreamBytes(fd, kMaxPcxBytes);
}

}  // namespace tamrilo
