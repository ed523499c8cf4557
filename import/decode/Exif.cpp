// EXIF blocks are small TIFF files: the orientation is one entry of the first directory.
#include "import/decode/Exif.h"

#include <algorithm>

namespace tamrilo {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShort = 3;

// Reads numbers in the byte order the header chose. u16 and u32 check nothing themselves, so has()
// must have covered their bytes first.
struct Reader {
    std::span<const std::uint8_t> data;
    bool bigEndian = false;

    bool has(std::size_t at, std::size_t n) const {
        // Subtracting rather than adding at + n keeps a huge offset from wrapping round: with 26
        // bytes, at 10 and n 12, 12 <= 16 holds.
        return at <= data.size() && n <= data.size() - at;
    }
    std::uint32_t u16(std::size_t at) const {
        return bigEndian ? (data[at] << 8 | data[at + 1]) : (data[at] | data[at + 1] << 8);
    }
    std::uint32_t u32(std::size_t at) const {
        return bigEndian ? (u16(at) << 16 | u16(at + 2)) : (u16(at) | u16(at + 2) << 16);
    }
};

ExifOrientation broken(const std::string& why) {
    return {1, "Der EXIF-Block ist beschädigt (" + why +
                   "); das Bild wird gezeigt, wie es gespeichert ist."};
}

}  // namespace

ExifOrientation readExifOrientation(std::span<const std::uint8_t> tiff) {
    Reader in{tiff};
    if (!in.has(0, 8) ||
        !((tiff[0] == 'I' && tiff[1] == 'I') || (tiff[0] == 'M' && tiff[1] == 'M'))) {
        return broken("kein TIFF-Kopf");
    }
    in.bigEndian = tiff[0] == 'M';
    if (in.u16(2) != 42) {
        return broken("kein TIFF-Kopf");
    }
    // The offset comes from the file and counts from the start of the TIFF header, so it may point
    // anywhere.
    const std::size_t directory = in.u32(4);
    if (!in.has(directory, 2)) {
        return broken("das Verzeichnis liegt hinter dem Ende");
    }
    const std::size_t entries = in.u16(directory);
    // The whole table is checked once here, which covers each read in the loop; the count is 16
    // bits, so the product is at most 786420.
    if (!in.has(directory + 2, entries * 12)) {
        return broken("das Verzeichnis reicht über das Ende");
    }
    for (std::size_t k = 0; k < entries; ++k) {
        const std::size_t at = directory + 2 + 12 * k;
        if (in.u16(at) != kOrientationTag) {
            continue;
        }
        // One SHORT, held in the entry itself.
        if (in.u16(at + 2) != kShort || in.u32(at + 4) != 1) {
            return broken("die Ausrichtung ist keine Zahl");
        }
        // The value fills the first two of the entry's last four bytes in either byte order:
        // big-endian 00 06 00 00 gives 6, where u32 would give 393216.
        const int value = static_cast<int>(in.u16(at + 8));
        if (value < 1 || value > 8) {
            return broken("Ausrichtung " + std::to_string(value) + " gibt es nicht");
        }
        return {value, ""};
    }
    // No orientation entry is no error: value 1 with an empty problem.
    return {};
}

std::span<const std::uint8_t> pngExif(std::span<const std::uint8_t> png) {
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    };
    // Each chunk: length, type, data, CRC.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = be32(at);
        // The loop condition has left room for the 12 bytes around the data, so this cannot go
        // below zero.
        if (length > png.size() - at - 12) {
            break;
        }
        const auto type = png.subspan(at + 4, 4);
        if (std::equal(type.begin(), type.end(), "IDAT")) {
            break;
        }
        if (std::equal(type.begin(), type.end(), "eXIf")) {
            return png.subspan(at + 8, length);
        }
        at += 12 + length;
    }
    return {};
}

}  // namespace tamrilo
