// The format of a picture is told from its content, never from its name.
#include <algorithm>
#include <cstring>

#include "import/decode/Decoder.h"
#include "import/decode/Formats.h"

namespace tamrilo {

namespace {

// Tests the leading bytes of a file against one signature after another. detectFormat gives the
// first importable format that fits, and classifyPicture sorts a file into one-bit PCX,
// importable, recognised but unread, or unknown. For the last two it relies on unreadReason, whose
// German text is empty when there is nothing to report. unreadReason repeats the two positive
// checks itself, so it can also be called alone. The functions keep no state between calls, and a
// head too short for a signature simply does not match it.
bool startsWith(Bytes head, const char* mark) {
    const std::size_t n = std::strlen(mark);
    return head.size() >= n && std::memcmp(head.data(), mark, n) == 0;
}

// netpbm's magic "P1".."P7" followed by white space.
std::optional<Format> netpbmFormat(Bytes head) {
    if (head.size() < 3 || head[0] != 'P') {
        return std::nullopt;
    }
    const std::uint8_t c = head[2];
    // A '#' may follow the magic directly, as the start of a netpbm comment. Requiring one of
    // these bytes keeps text such as "P5x" from passing as a picture.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '#') {
        return std::nullopt;
    }
    // The plain and the raw variant share a format: both "P2" and "P5" give Pgm.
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

// "BM" alone could begin ordinary text, so the size of the header that follows the 14-byte file
// header must be a known one. Printable text at offset 14 gives at least 0x20202020, far above
// 124. The 18 bytes are those 14 and the four of the size.
bool knownBmpHeader(Bytes head) {
    if (head.size() < 18) {
        return false;
    }
    const std::uint32_t size = le32(&head[14]);
    return size == 12 || size == 16 || size == 40 || size == 52 || size == 56 || size == 64 ||
           size == 108 || size == 124;
}

// Colour PCX layouts that the import reads: bits per point and planes.
bool importablePcx(std::uint8_t bits, std::uint8_t planes) {
    // One bit in one plane is left out on purpose: oneBitPcx matches that layout, and
    // classifyPicture gives it a kind of its own.
    return (planes == 1 && (bits == 2 || bits == 4 || bits == 8)) ||
           (bits == 1 && planes >= 2 && planes <= 4) || (bits == 8 && (planes == 3 || planes == 4));
}

// Each byte is widened before its shift, since a byte promoted to int could be shifted into the
// sign bit. The caller must have four bytes at p.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Takes the length of the mark explicitly, so a mark may contain zero bytes, at which the strlen
// in startsWith would stop.
bool at(Bytes head, std::size_t offset, const char* mark, std::size_t n) {
    return head.size() >= offset + n && std::memcmp(head.data() + offset, mark, n) == 0;
}

// An ISO media file's brands (ftyp box): HEIC or AVIF, or nullopt for another kind of file.
std::optional<Format> heifFormat(Bytes head) {
    if (!at(head, 4, "ftyp", 4) || head.size() < 16) {
        return std::nullopt;
    }
    // The box's own length is cut to the bytes at hand, so the brand loop stays inside the head. A
    // length of 0 or 1, which ISO files use for special cases, leaves only the major brand to be
    // compared.
    const std::size_t boxEnd = std::min<std::size_t>(be32(&head[0]), head.size());
    const auto brand = [&](const char* b) {
        if (at(head, 8, b, 4)) {
            return true;
        }
        // Offset 8 holds the major brand and 12 the minor version, which is skipped; compatible
        // brands follow from 16. A box of 24 bytes has two, at 16 and 20.
        for (std::size_t k = 16; k + 4 <= boxEnd; k += 4) {
            if (at(head, k, b, 4)) {
                return true;
            }
        }
        return false;
    };
    // AVIF is asked first because its files commonly list mif1 as a compatible brand too, which
    // the loop below would take for HEIC.
    if (brand("avif") || brand("avis")) {
        return Format::Avif;
    }
    for (const char* b : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"}) {
        if (brand(b)) {
            return Format::Heic;
        }
    }
    return std::nullopt;
}

// Printable text (UTF-8 allowed) in all of the head: no picture of any kind starts so.
bool looksLikeText(Bytes head) {
    if (head.size() < 4) {
        return false;
    }
    // Bytes from 0x80 up pass without a check that they form valid UTF-8. A single zero byte is
    // enough to rule text out.
    for (const std::uint8_t c : head) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') {
            return false;
        }
        if (c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool oneBitPcx(Bytes head) {
    return head.size() > pcx::kPlanes && head[0] == pcx::kMark && head[pcx::kBitsPerPixel] == 1 &&
           head[pcx::kPlanes] == 1;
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
    // Bytes 4 to 7 hold the RIFF length, which differs from file to file, so the two marks are
    // compared separately.
    if (startsWith(head, "RIFF") && at(head, 8, "WEBP", 4)) {
        return Format::Webp;
    }
    // Both byte orders of classic TIFF ('*', 42) and of BigTIFF ('+', 43).
    if (at(head, 0, "II*\0", 4) || at(head, 0, "MM\0*", 4) || at(head, 0, "II+\0", 4) ||
        at(head, 0, "MM\0+", 4)) {
        return Format::Tiff;
    }
    if (const auto heif = heifFormat(head)) {
        return heif;
    }
    // PCX has only a one-byte mark, so the encoding and the layout must fit as well.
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
        case Format::Webp:
            return "WebP";
        case Format::Tiff:
            return "TIFF";
        case Format::Heic:
            return "HEIC";
        case Format::Avif:
            return "AVIF";
    }
    // Reached only by a value outside the cases above. Without a default label, compilers can warn
    // when a new Format lacks its case.
    return "?";
}

PictureKind classifyPicture(std::span<const std::uint8_t> head) {
    if (oneBitPcx(head)) {
        return PictureKind::OneBitPcx;
    }
    if (detectFormat(head)) {
        return PictureKind::Import;
    }
    // Both readable outcomes are ruled out by now, so an empty reason can only mean that nothing
    // was recognised.
    return unreadReason(head).empty() ? PictureKind::Unknown : PictureKind::Unread;
}

std::string unreadReason(std::span<const std::uint8_t> file) {
    // The text check judges no more than these 128 bytes. The minimum is needed because first()
    // must not be asked for more than the span holds.
    const Bytes head = file.first(std::min<std::size_t>(file.size(), 128));
    if (detectFormat(head) || oneBitPcx(head)) {
        return {};
    }
    // Kinds of pictures and documents that are known by their first bytes but not read.
    struct Mark {
        std::size_t offset;
        const char* bytes;
        std::size_t length;
        const char* kind;
    };
    // The first match wins. The "ftyp" row relies on detectFormat having returned already for HEIC
    // and AVIF brands; a file of brand "isom" ends up here.
    static const Mark kMarks[] = {
        {0, "8BPS", 4, "eine PSD-Grafik"},
        {0, "\0\0\0\x0CjP  \r\n\x87\n", 12, "eine JPEG-2000-Grafik"},
        {0, "\xFF\x4F\xFF\x51", 4, "eine JPEG-2000-Grafik"},
        {0, "\0\0\0\x0CJXL \r\n\x87\n", 12, "eine JPEG-XL-Grafik"},
        {0, "\xFF\x0A", 2, "eine JPEG-XL-Grafik"},
        {0, "%PDF-", 5, "ein PDF-Dokument"},
        {0, "%!PS", 4, "eine PostScript-Datei"},
        {0, "\x76\x2F\x31\x01", 4, "eine OpenEXR-Grafik"},
        {0, "gimp xcf", 8, "eine XCF-Grafik"},
        {0, "\0\0\x01\0", 4, "eine ICO-Grafik"},
        {0, "qoif", 4, "eine QOI-Grafik"},
        {0, "PK\x03\x04", 4, "ein ZIP-Archiv"},
        {4, "ftyp", 4, "eine ISO-Mediendatei (kein HEIC oder AVIF)"},
        {8, "WAVE", 4, "eine RIFF-Datei (kein WebP)"},
    };
    std::string kind;
    for (const Mark& m : kMarks) {
        if (at(head, m.offset, m.bytes, m.length)) {
            kind = m.kind;
            break;
        }
    }
    // Text comes after the marks, since a PDF or PostScript head can be entirely printable and
    // would otherwise be called a text file.
    if (kind.empty() && looksLikeText(head)) {
        const std::string text(head.begin(), head.end());
        // The tag is searched for rather than expected at the start, because an XML declaration or
        // a comment may precede it.
        kind = text.find("<svg") != std::string::npos ? "eine SVG-Grafik" : "eine Textdatei";
    }
    if (kind.empty()) {
        return {};
    }
    return "die Datei ist " + kind + "; gelesen werden " + readKindsText() + ".";
}

}  // namespace tamrilo
