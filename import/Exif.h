// The orientation that an EXIF block (a TIFF header and its first directory) gives a picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tamrilo {

struct ExifOrientation {
    int value = 1;        // 1 to 8; 1 (as stored) when the block names none
    std::string problem;  // German, for a block that cannot be read; value is then 1
};

// tiff starts with "II" or "MM"; every read is checked against its end.
ExifOrientation readExifOrientation(std::span<const std::uint8_t> tiff);

}  // namespace tamrilo
