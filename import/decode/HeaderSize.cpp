// A picture's size from its header alone, so that a picture refused for its size is refused
// before its file is read whole.
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "import/Import.h"
#include "import/decode/Decoder.h"

namespace tamrilo {

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t le24(const std::uint8_t* p) {
    return std::uint32_t{le16(p)} | std::uint32_t{p[2]} << 16;
}

using Size = std::pair<std::uint32_t, std::uint32_t>;

// Segments walked before the frame header at the most: a photo has a dozen, a long profile
// up to 255 more; beyond that the decoder decides.
constexpr int kMostJpegSteps = 1024;

// The first frame header before the first scan: in the head, or through `more` beyond it.
std::optional<Size> jpegSize(Bytes head, const ReadPart& more) {
    std::uint64_t at = 2;
    std::vector<std::uint8_t> part;
    for (int step = 0; step < kMostJpegSteps; ++step) {
        // A marker, its length and (for a frame header) the size.
        const std::uint8_t* p = nullptr;
        if (at + 9 <= head.size()) {
            p = &head[at];
        } else if (more) {
            part = more(at, 9);
            if (part.size() < 9) {
                return std::nullopt;
            }
            p = part.data();
        } else {
            return std::nullopt;
        }
        if (p[0] != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = p[1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        const std::size_t length = std::size_t{p[2]} << 8 | p[3];
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            return Size{std::uint32_t{p[7]} << 8 | p[8], std::uint32_t{p[5]} << 8 | p[6]};
        }
        if (marker == 0xDA || length < 2) {
            return std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> webpSize(Bytes head) {
    if (head.size() < 30) {
        return std::nullopt;
    }
    const auto chunk = [&](const char* name) { return std::memcmp(&head[12], name, 4) == 0; };
    if (chunk("VP8X")) {
        return Size{le24(&head[24]) + 1, le24(&head[27]) + 1};
    }
    if (chunk("VP8L") && head[20] == 0x2F) {
        const std::uint32_t bits = le32(&head[21]);
        return Size{(bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1};
    }
    if (chunk("VP8 ")) {
        return Size{le16(&head[26]) & 0x3FFFu, le16(&head[28]) & 0x3FFFu};
    }
    return std::nullopt;
}

namespace {

std::optional<Size> headerSize(Format format, Bytes head, const ReadPart& more) {
    switch (format) {
        case Format::Png:
            if (head.size() >= 24 && be32(&head[8]) == 13 &&
                std::memcmp(&head[12], "IHDR", 4) == 0) {
                return Size{be32(&head[16]), be32(&head[20])};
            }
            return std::nullopt;
        case Format::Gif:
            if (head.size() >= 10) {
                return Size{le16(&head[6]), le16(&head[8])};
            }
            return std::nullopt;
        case Format::Bmp:
            if (head.size() >= 26 && le32(&head[14]) >= 40) {
                const auto height = static_cast<std::int32_t>(le32(&head[22]));
                return Size{le32(&head[18]), height < 0 ? 0u - static_cast<std::uint32_t>(height)
                                                        : static_cast<std::uint32_t>(height)};
            }
            return std::nullopt;
        case Format::Jpeg:
            return jpegSize(head, more);
        case Format::Webp:
            return webpSize(head);
        default:
            // Netpbm and PCX are read by our own decoders as they come; TIFF and HEIF keep
            // their sizes where the head may not reach.
            return std::nullopt;
    }
}

}  // namespace

std::string headerRefusal(std::span<const std::uint8_t> head, const ReadPart& more) {
    const std::optional<Format> format = detectFormat(head);
    if (!format) {
        return {};
    }
    const std::optional<Size> size = headerSize(*format, head, more);
    if (!size || size->first == 0 || size->second == 0) {
        return {};  // the decoder says what is wrong
    }
    return sizeRefusal(formatName(*format), size->first, size->second);
}

}  // namespace tamrilo
