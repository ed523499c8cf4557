// Reads the part of a picture file that the decoder can use, and says why when it cannot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "image/Failure.h"

namespace tamrilo {

struct FileBytes {
    std::vector<std::uint8_t> bytes;  // at most kMaxPcxBytes, or the whole file when read on
    std::optional<Failure> failure;   // why it cannot be read, with the system's reason

    bool ok() const { return !failure.has_value(); }
};

// Decides from the first kMaxPcxBytes (or fewer) whether the rest of the file is needed.
using ReadOn = bool (*)(std::span<const std::uint8_t> head);

// Opens `path` without blocking and refuses anything but a regular file, so that a FIFO or a
// device can never stall the caller. Reads no more than the PCX decoder can use, unless
// `readOn` asks for the whole file: then up to `limit` bytes, and a larger file is refused.
FileBytes readPictureFile(const std::string& path, ReadOn readOn = nullptr, std::size_t limit = 0);

// Reads from an already open descriptor (standard input) in the same way.
FileBytes readPictureStream(int fd, ReadOn readOn = nullptr, std::size_t limit = 0);

// Why a file above `limit` bytes (a whole number of MiB) is refused, German; also for files
// that reach the program some other way, so that every refusal reads alike.
std::string tooLargeReason(std::size_t limit);

// The same for any limit: at most `limit` bytes are read.
FileBytes readFileBytes(const std::string& path, std::size_t limit);
FileBytes readStreamBytes(int fd, std::size_t limit);

// Parts of a regular file by their place, for a header that lies beyond the first bytes:
// opened as readPictureFile opens, at the first read. A part is short at the file's end and
// empty on any failure.
class FileParts {
  public:
    explicit FileParts(std::string path) : path_(std::move(path)) {}
    ~FileParts();
    FileParts(const FileParts&) = delete;
    FileParts& operator=(const FileParts&) = delete;

    std::vector<std::uint8_t> read(std::uint64_t offset, std::size_t length);

  private:
    std::string path_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace tamrilo
