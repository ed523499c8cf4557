// Writing a whole file so that it is never seen half-written: the bytes go to a temporary
// file in the same folder, which then takes the file's name in one step.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "image/Failure.h"

namespace tamrilo {

// Writes `bytes` to `path`. An earlier file of that name is either left exactly as it was or
// wholly replaced (keeping its permissions, and its owner and group where the process may
// set them); a symbolic link is written through, and one that leads nowhere is refused, as
// is anything but a regular file. On failure the system's reason (or "keine gewöhnliche
// Datei"), and nothing is left behind.
std::optional<Failure> writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace tamrilo
