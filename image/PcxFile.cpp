#include "image/PcxFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "image/Failure.h"
#include "image/PcxReader.h"

namespace tamrilo {

namespace {

void fail(FileBytes& out, int err) {
    out.failure = systemFailure(FailureKind::Unreadable, err);
}

void failNotRegular(FileBytes& out, mode_t mode) {
    if (S_ISDIR(mode)) {
        fail(out, EISDIR);
    } else {
        out.failure = Failure{FailureKind::Unreadable, "keine gewöhnliche Datei"};
    }
}

std::size_t readUpTo(int fd, FileBytes& out, std::size_t got, std::size_t limit) {
    out.bytes.resize(limit);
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
    return got;
}

// expected: the file's size when known, so that the buffer is made once.
void readUpToLimit(int fd, FileBytes& out, ReadOn readOn, std::size_t limit, std::size_t expected) {
    const std::size_t got = readUpTo(fd, out, 0, kMaxPcxBytes);
    if (!out.ok() || got < kMaxPcxBytes || readOn == nullptr || !readOn(out.bytes)) {
        return;
    }
    // One byte more than allowed tells a file that is too large. The buffer is made once for
    // that many bytes (or the file's size) and filled as they arrive, so that memory grows
    // only with what was read and is never copied; untouched pages cost nothing.
    out.bytes.reserve((expected > got ? std::min(expected, limit) : limit) + 1);
    std::size_t step = expected > got ? std::min(expected, limit) + 1 : 2 * got;
    std::size_t total = got;
    while (out.ok()) {
        step = std::min(step, limit + 1);
        const std::size_t before = total;
        total = readUpTo(fd, out, total, step);
        if (total < step || total > limit || total == before) {
            break;
        }
        step *= 2;
    }
    if (out.ok() && total > limit) {
        out.failure = Failure{FailureKind::Unreadable, tooLargeReason(limit)};
    }
}

}  // namespace

std::string tooLargeReason(std::size_t limit) {
    return "die Datei ist größer als " + std::to_string(limit >> 20) +
           " MiB; so große Bilder werden nicht eingelesen";
}

namespace {

// Opens a regular file for reading, or says why not; -1 on failure.
int openRegular(const std::string& path, FileBytes& out) {
    struct stat st {};
    // Look before opening: opening a device may already do something.
    if (::stat(path.c_str(), &st) != 0) {
        fail(out, errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        failNotRegular(out, st.st_mode);
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        fail(out, errno);
        return -1;
    }
    // The path may have been replaced between stat and open.
    if (::fstat(fd, &st) != 0) {
        fail(out, errno);
    } else if (!S_ISREG(st.st_mode)) {
        failNotRegular(out, st.st_mode);
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

std::size_t fileSize(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

FileBytes finished(FileBytes out) {
    if (!out.ok()) {
        out.bytes.clear();
    }
    return out;
}

}  // namespace

FileBytes readPictureFile(const std::string& path, ReadOn readOn, std::size_t limit) {
    FileBytes out;
    const int fd = openRegular(path, out);
    if (fd >= 0) {
        readUpToLimit(fd, out, readOn, limit, fileSize(fd));
        ::close(fd);
    }
    return finished(std::move(out));
}

FileBytes readPictureStream(int fd, ReadOn readOn, std::size_t limit) {
    FileBytes out;
    readUpToLimit(fd, out, readOn, limit, 0);
    return finished(std::move(out));
}

FileBytes readFileBytes(const std::string& path, std::size_t limit) {
    FileBytes out;
    const int fd = openRegular(path, out);
    if (fd >= 0) {
        readUpTo(fd, out, 0, limit);
        ::close(fd);
    }
    return finished(std::move(out));
}

FileBytes readStreamBytes(int fd, std::size_t limit) {
    FileBytes out;
    readUpTo(fd, out, 0, limit);
    return finished(std::move(out));
}

FileParts::~FileParts() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::vector<std::uint8_t> FileParts::read(std::uint64_t offset, std::size_t length) {
    if (fd_ < 0 && !failed_) {
        FileBytes unused;
        fd_ = openRegular(path_, unused);
        failed_ = fd_ < 0;
    }
    std::vector<std::uint8_t> part(length);
    std::size_t got = 0;
    while (!failed_ && got < length) {
        const ssize_t n =
            ::pread(fd_, part.data() + got, length - got, static_cast<off_t>(offset + got));
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            return {};
        }
    }
    part.resize(got);
    return part;
}

}  // namespace tamrilo
