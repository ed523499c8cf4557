// The layout of a PCX file's 128-byte header, and the little-endian numbers it and the other
// formats' headers are made of: one place for the reader, the colour decoder, the writer and
// the format check.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrilo {

inline std::uint32_t le16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}
inline std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

namespace pcx {

inline constexpr std::size_t kHeaderSize = 128;
inline constexpr std::uint8_t kMark = 0x0A;  // byte 0 of every PCX file
// Offsets of the header's fields.
inline constexpr std::size_t kVersion = 1;
inline constexpr std::size_t kEncoding = 2;      // 1: run-length encoded
inline constexpr std::size_t kBitsPerPixel = 3;  // per plane
inline constexpr std::size_t kXMin = 4;          // the window, four 16-bit numbers
inline constexpr std::size_t kYMin = 6;
inline constexpr std::size_t kXMax = 8;
inline constexpr std::size_t kYMax = 10;
inline constexpr std::size_t kPalette = 16;  // 16 colours of three bytes
inline constexpr std::size_t kPlanes = 65;
inline constexpr std::size_t kBytesPerLine = 66;  // 16 bits, per plane
inline constexpr std::size_t kPaletteInfo = 68;

}  // namespace pcx

}  // namespace tamrilo
