// Reads the part of a picture file that the decoder can use, and says why when it cannot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamrilo {

struct FileBytes {
    std::vector<std::uint8_t> bytes;  // at most the limit asked for
    std::string error;                // empty on success, else the system's reason
    int errorNumber = 0;              // the errno behind `error`, 0 for a reason of our own

    bool ok() const { return error.empty(); }
};

// Opens `path` without blocking and refuses anything but a regular file, so that a FIFO or a
// device can never stall the caller. Reads no more than the decoder can use.
FileBytes readPictureFile(const std::string& path);

// Reads from an already open descriptor (standard input) up to the same limit.
FileBytes readPictureStream(int fd);

// The same for any limit: at most `limit` bytes are read.
FileBytes readFileBytes(const std::string& path, std::size_t limit);
FileBytes readStreamBytes(int fd, std::size_t limit);

}  // namespace tamrilo
