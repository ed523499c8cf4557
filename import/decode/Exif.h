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

// The EXIF block of a PNG file (its eXIf chunk before the image data), or empty. Read here
// rather than by libpng, which would allocate whatever length the chunk claims.
std::span<const std::uint8_t> pngExif(std::span<const std::uint8_t> png);

}  // namespace tamrilo
