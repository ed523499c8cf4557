// What a JPEG file carries beside its picture, found by walking its segments up to the first
// scan: the EXIF block and the colour profile (which may span several segments).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamrilo {

// Profiles are at most this large; a larger one is not read.
inline constexpr std::size_t kMaxProfileBytes = 4u << 20;

struct JpegExtras {
    std::span<const std::uint8_t> exif;  // the TIFF header on; empty when there is none
    std::vector<std::uint8_t> profile;   // whole, or empty
    std::string problem;                 // German, for a profile that cannot be put together
};

JpegExtras findJpegExtras(std::span<const std::uint8_t> data);

}  // namespace tamrilo
