// A file of BASIC lines (".bas", ".txt") opened like a picture: its lines are appended as they
// are, and what they draw on the screen model becomes the window's picture, so that copying,
// saving and sending take those lines and the preview shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "codegen/OutputForm.h"
#include "load/Load.h"

namespace tamrilo {

// Larger than any lines Tamrilo writes by far; a larger file is no such file.
inline constexpr std::size_t kMaxBasicFileBytes = std::size_t{1} << 20;

// Whether a file of that name is opened as BASIC lines: ".bas" or ".txt", in any case.
bool isBasicLinesFile(std::string_view path);

// Reads such a file whole; refuses one larger than kMaxBasicFileBytes.
LoadFile readBasicLinesFile(const std::string& path);

// The lines of `bytes` (ended by LF or CR LF) and what they draw, into a copy of `before`
// (whose FileName names the file). No report line. Fails, naming the line by its number in
// the file, when the screen model refuses one of them, and when there are none; nothing
// changes then.
LoadResult loadBasicLines(std::span<const std::uint8_t> bytes, const ImageStore& before,
                          const OutputForm& form);

}  // namespace tamrilo
