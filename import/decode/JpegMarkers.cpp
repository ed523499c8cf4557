// A walk over the segments before the first scan, each length checked against the end.
#include "import/decode/JpegMarkers.h"

#include <cstring>

namespace tamrilo {

namespace {

// Finds the EXIF block and the colour profile in a single pass over the segments. While walking,
// findJpegExtras keeps only views into the input and files profile pieces by number; it joins them
// after the loop, once the set is complete and its size allowed. A profile problem leaves the
// profile empty and a text in its place, but the EXIF view is still returned. That view points
// into the caller's bytes, which must outlive the result.
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;

// The length is passed separately because the marks contain zero bytes, where strlen would stop.
bool startsWith(std::span<const std::uint8_t> segment, const char* mark, std::size_t n) {
    return segment.size() >= n && std::memcmp(segment.data(), mark, n) == 0;
}

}  // namespace

JpegExtras findJpegExtras(std::span<const std::uint8_t> data) {
    JpegExtras extras;
    // The profile's pieces by their number (1 to 255), as the file stores them.
    std::vector<std::span<const std::uint8_t>> pieces;
    std::size_t pieceCount = 0;
    bool inconsistent = false;
    std::size_t pos = 2;  // after the start of image
    while (pos + 4 <= data.size() && data[pos] == 0xFF) {
        const std::uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {
            // Moves by one byte only, since the second 0xFF may itself introduce the marker: FF FF
            // E1 is read as E1 next time.
            ++pos;  // fill byte
            continue;
        }
        if (marker == kStartOfScan || marker == kEndOfImage) {
            break;
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;  // no length
            continue;
        }
        // Big-endian, and counting its own two bytes but not the marker: 00 10 is 16, so 14 bytes
        // of content, and pos moves on by 18.
        const std::size_t length = data[pos + 2] << 8 | data[pos + 3];
        if (length < 2 || length > data.size() - pos - 2) {
            break;  // libjpeg says what is wrong
        }
        const auto segment = data.subspan(pos + 4, length - 2);
        if (marker == kApp1 && extras.exif.empty() && startsWith(segment, "Exif\0\0", 6)) {
            extras.exif = segment.subspan(6);
        } else if (marker == kApp2 && startsWith(segment, "ICC_PROFILE\0", 12) &&
                   segment.size() >= 14) {
            const std::size_t number = segment[12];
            const std::size_t count = segment[13];
            // Number 0 must be refused here, because number - 1 is the index below.
            if (number == 0 || number > count || (pieceCount != 0 && count != pieceCount)) {
                inconsistent = true;
            } else {
                pieceCount = count;
                pieces.resize(count);
                inconsistent = inconsistent || !pieces[number - 1].empty();
                pieces[number - 1] = segment.subspan(14);
            }
        }
        pos += 2 + length;
    }
    // A file whose only profile segments were bad goes on, so that the problem is reported.
    if (pieceCount == 0 && !inconsistent) {
        return extras;
    }
    std::size_t total = 0;
    for (const auto& piece : pieces) {
        // A slot still empty is a piece that never came, such as number 2 when only 1 and 3 of 3
        // arrived.
        inconsistent = inconsistent || piece.empty();
        total += piece.size();
    }
    if (inconsistent) {
        extras.problem = "Das eingebettete Farbprofil ist unvollständig; das Bild gilt als sRGB.";
    } else if (total > kMaxProfileBytes) {
        extras.problem = "Das eingebettete Farbprofil ist größer als " +
                         std::to_string(kMaxProfileBytes >> 20) +
                         " MiB und wird nicht gelesen; das Bild gilt als sRGB.";
    } else {
        extras.profile.reserve(total);
        for (const auto& piece : pieces) {
            extras.profile.insert(extras.profile.end(), piece.begin(), piece.end());
        }
    }
    return extras;
}

}  // namespace tamrilo
