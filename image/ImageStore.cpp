#include "image/ImageStore.h"

#include <cstring>

namespace tamrilo {

namespace {

// kSpread[b]: byte k is bit k of b, so one copy writes eight points of a column.
constexpr auto kSpread = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned k = 0; k < 8; ++k) {
            if ((b >> k) & 1u) {
                table[b] |= std::uint64_t{1} << (8 * k);
            }
        }
    }
    return table;
}();

// Transposes an 8 x 8 bit matrix held row by row in the bytes of m.
std::uint64_t transpose8(std::uint64_t m) {
    std::uint64_t t = (m ^ (m >> 7)) & 0x00AA00AA00AA00AAull;
    m ^= t ^ (t << 7);
    t = (m ^ (m >> 14)) & 0x0000CCCC0000CCCCull;
    m ^= t ^ (t << 14);
    t = (m ^ (m >> 28)) & 0x00000000F0F0F0F0ull;
    m ^= t ^ (t << 28);
    return m;
}

}  // namespace

void rebuildPoints(ImageStore& store) {
    // DPunkt holds columns, B holds rows: take eight rows of one byte column at a time,
    // inverted (a 0 bit is dark), turn them into eight columns of eight rows, and write
    // each column piece with one copy.
    static_assert(sizeof(bool) == 1);
    const int bytesPerRow = store.screen().bytesPerRow();
    for (int k = 0; k < bytesPerRow; ++k) {
        for (int band = 0; band < store.screen().bands(); ++band) {
            std::uint64_t rows = 0;
            for (int r = 0; r < 8; ++r) {
                const std::uint8_t inverted =
                    static_cast<std::uint8_t>(255u - store.B[bytesPerRow * (8 * band + r) + k]);
                rows |= std::uint64_t{inverted} << (8 * r);
            }
            const std::uint64_t columns = transpose8(rows);
            for (int j = 0; j < 8; ++j) {
                // Byte 7 - j holds point j of the byte (its bit 7 - j), rows 0 to 7 as bits.
                const auto column = static_cast<std::uint8_t>(columns >> (8 * (7 - j)));
                std::memcpy(&store.DPunkt[8 * k + j][8 * band], &kSpread[column], 8);
            }
        }
    }
}

}  // namespace tamrilo
