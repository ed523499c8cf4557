#include "image/ImageStore.h"

#include <cstdint>

namespace tamrilo {

void rebuildPoints(ImageStore& store) {
    // Eight columns at a time: gather the 32 bytes that hold them, then write each column
    // along DPunkt's own layout, which lets the compiler vectorise the inner loop.
    for (int k = 0; k < kBytesPerRow; ++k) {
        std::uint8_t inverted[kHeight];
        for (int y = 0; y < kHeight; ++y) {
            inverted[y] = static_cast<std::uint8_t>(255u - store.B[kBytesPerRow * y + k]);
        }
        for (int j = 0; j < 8; ++j) {
            bool* column = store.DPunkt[8 * k + j];
            const unsigned shift = 7u - static_cast<unsigned>(j);
            for (int y = 0; y < kHeight; ++y) {
                column[y] = (inverted[y] >> shift) & 1u;
            }
        }
    }
}

}  // namespace tamrilo
