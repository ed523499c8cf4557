// The one-bit screen picture as a PCX file that other programs read as the same points.
#include "image/PcxHeader.h"
#include "import/Import.h"

namespace tamrilo {

std::vector<std::uint8_t> encodeOneBitPcx(const ImageStore& store) {
    using namespace pcx;
    const Machine& screen = store.screen();
    const int bytesPerRow = screen.bytesPerRow();
    std::vector<std::uint8_t> out(kHeaderSize, 0);
    out[0] = kMark;
    out[kVersion] = 5;
    out[kEncoding] = 1;
    out[kBitsPerPixel] = 1;
    out[kXMax] = static_cast<std::uint8_t>(screen.width - 1);
    out[kYMax] = static_cast<std::uint8_t>(screen.height - 1);
    out[12] = out[14] = 72;  // 72 dpi
    // Colour 0 black, colour 1 white: a 0 bit is a dark point, as the store keeps it.
    out[kPalette + 3] = out[kPalette + 4] = out[kPalette + 5] = 0xFF;
    out[kPlanes] = 1;
    out[kBytesPerLine] = static_cast<std::uint8_t>(bytesPerRow);
    out[kPaletteInfo] = 1;  // palette is colour or black and white
    // Runs never cross a line, as the format's readers expect.
    for (int y = 0; y < screen.height; ++y) {
        const std::uint8_t* row = &store.B[bytesPerRow * y];
        for (int k = 0; k < bytesPerRow;) {
            int run = 1;
            while (k + run < bytesPerRow && run < 63 && row[k + run] == row[k]) {
                ++run;
            }
            if (run > 1 || row[k] >= 0xC0) {
                out.push_back(static_cast<std::uint8_t>(0xC0 | run));
            }
            out.push_back(row[k]);
            k += run;
        }
    }
    return out;
}

}  // namespace tamrilo
