// The format of a picture is told from its content, never from its name.
#include <cstring>

#include "import/Decoder.h"

namespace tamrilo {

namespace {

// Sorts a picture by its leading bytes: detectFormat() tries the marks of the formats in turn, and
// classifyPicture() first sets apart the PCX with one bit and one plane. The size is tested before
// bytes are read, so a short or empty head gives false or nullopt, not a read past its end. Where
// a mark is short, as with BMP, netpbm and PCX, further header bytes must fit as well.
bool startsWith(Bytes head, const char* mark) {
    const std::size_t n = std::strlen(mark);
    return head.size() >= n && std::memcmp(head.data(), mark, n) == 0;
}

// netpbm's magic "P1".."P7" followed by white space.
std::optional<Format> netpbmFormat(Bytes head) {
    if (head.size() < 3 || head[0] != 'P') {
        return std::nullopt;
    }
    // "P5" alone may also begin ordinary text, so a separator must follow. A comment may start
    // right behind the digit, hence the '#'.
    const std::uint8_t c = head[2];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '#') {
        return std::nullopt;
    }
    switch (head[1]) {
        case '1':
        case '4':
            return Format::Pbm;
        case '2':
        case '5':
            return Format::Pgm;
        case '3':
        case '6':
            return Format::Ppm;
        case '7':
            return Format::Pam;
        default:
            return std::nullopt;
    }
}

bool knownBmpHeader(Bytes head) {
    if (head.size() < 18) {
        return false;
    }
    // The header's own length lies at offset 14 and takes four bytes, hence the 18 asked for
    // above.
    const std::uint32_t size = le32(&head[14]);
    return size == 12 || size == 16 || size == 40 || size == 52 || size == 56 || size == 64 ||
           size == 108 || size == 124;
}

// Colour PCX layouts that the import reads: bits per point and planes.
bool importablePcx(std::uint8_t bits, std::uint8_t planes) {
    // One bit in one plane is left out, so detectFormat() gives nullopt for it; classifyPicture()
    // has its own kind for that layout.
    return (planes == 1 && (bits == 2 || bits == 4 || bits == 8)) ||
           (bits == 1 && planes >= 2 && planes <= 4) || (bits == 8 && (planes == 3 || planes == 4));
}

}  // namespace

std::optional<Format> detectFormat(Bytes head) {
    if (startsWith(head, "\x89PNG\r\n\x1a\n")) {
        return Format::Png;
    }
    if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        return Format::Jpeg;
    }
    if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a")) {
        return Format::Gif;
    }
    if (startsWith(head, "BM") && knownBmpHeader(head)) {
        return Format::Bmp;
    }
    if (const auto netpbm = netpbmFormat(head)) {
        return netpbm;
    }
    // The planes field lies behind the others read here, so this one size test covers them all.
    if (head.size() > pcx::kPlanes && head[0] == pcx::kMark && head[pcx::kEncoding] == 1 &&
        importablePcx(head[pcx::kBitsPerPixel], head[pcx::kPlanes])) {
        return Format::Pcx;
    }
    return std::nullopt;
}

const char* formatName(Format format) {
    switch (format) {
        case Format::Png:
            return "PNG";
        case Format::Jpeg:
            return "JPEG";
        case Format::Gif:
            return "GIF";
        case Format::Bmp:
            return "BMP";
        case Format::Pbm:
            return "PBM";
        case Format::Pgm:
            return "PGM";
        case Format::Ppm:
            return "PPM";
        case Format::Pam:
            return "PAM";
        case Format::Pcx:
            return "PCX";
    }
    // Reached only by a value that is no enumerator.
    return "?";
}

PictureKind classifyPicture(std::span<const std::uint8_t> head) {
    if (head.size() > pcx::kPlanes && head[0] == pcx::kMark && head[pcx::kBitsPerPixel] == 1 &&
        head[pcx::kPlanes] == 1) {
        return PictureKind::OneBitPcx;
    }
    return detectFormat(head) ? PictureKind::Import : PictureKind::Unknown;
}

}  // namespace tamrilo
