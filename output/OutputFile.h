// Writing a file that the user named for output: a pipe or a device (a process substitution,
// /dev/null) is written to as it stands, as by any Unix tool; a file is replaced whole or not
// at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "image/Failure.h"

namespace tamrilo {

// Whether `path` is a FIFO, a character device or a socket.
bool isPipeOrDevice(const std::string& path);

// Writes `bytes` straight into an already existing pipe or device, as one stream.
std::optional<Failure> writeThrough(const std::string& path, std::string_view bytes);

// writeThrough for a pipe or a device, writeFileAtomically for anything else.
std::optional<Failure> writeOutputFile(const std::string& path, std::string_view bytes);

}  // namespace tamrilo
