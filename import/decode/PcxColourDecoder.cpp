// PCX pictures with more than one bit or plane: 2, 4 and 8 bits with a palette, 1 bit in 2 to 4
// planes (16 colours), and 24 or 32 bits in three or four planes.
#include <array>
#include <string>
#include <vector>

#include "import/decode/Decoder.h"

namespace tamrilo {

namespace {

// Turns a PCX file into rows of grey shades for the sink. The header gives the window and the
// layout of the samples, from which the palette is built before any picture data are read. Each
// line is then unpacked from its run-length coding, converted point by point and handed on, top to
// bottom. The state of the current run is kept between lines, so they must be unpacked in order
// and none skipped.
constexpr std::size_t kHeader = pcx::kHeaderSize;

}  // namespace

void decodeColourPcx(Bytes data, RowSink& sink) {
    if (data.size() < kHeader) {
        sink.fail("der Kopf ist unvollständig");
        return;
    }
    const unsigned bits = data[pcx::kBitsPerPixel];
    const unsigned planes = data[pcx::kPlanes];
    const std::uint32_t xmin = le16(&data[pcx::kXMin]), ymin = le16(&data[pcx::kYMin]);
    const std::uint32_t xmax = le16(&data[pcx::kXMax]), ymax = le16(&data[pcx::kYMax]);
    const std::uint32_t bytesPerLine = le16(&data[pcx::kBytesPerLine]);
    // Must come before the subtractions below, which are unsigned and would wrap to a huge size.
    if (xmax < xmin || ymax < ymin) {
        sink.fail("das Bildfenster im Kopf ist leer");
        return;
    }
    // Both edges belong to the picture: 0 to 639 is 640 points.
    const std::uint32_t width = xmax - xmin + 1;
    const std::uint32_t height = ymax - ymin + 1;
    // Checked for one plane, as each plane has its own bytesPerLine bytes. At 640 points of 4
    // bits, 320 bytes are enough and 319 (2552 of 2560 bits) are not.
    if (std::uint64_t{bytesPerLine} * 8 < std::uint64_t{width} * bits) {
        sink.fail(std::to_string(bytesPerLine) + " Bytes je Zeile reichen nicht für " +
                  std::to_string(width) + " Punkte");
        return;
    }

    // The palette: 256 colours after the mark 0x0C at the end, else the header's 16.
    const bool palette256 = bits == 8 && planes == 1;
    std::array<Shade, 256> palette{};
    const bool rgb = bits == 8 && planes >= 3;
    // One bit in 4 planes gives 16 colours, 2 bits in one plane give 4. Zero for rgb keeps it out
    // of both palette branches.
    const unsigned colours = rgb ? 0 : 1u << (bits * planes);
    if (palette256) {
        // 769 is the mark plus 256 colours of 3 bytes; the size test keeps this block from
        // overlapping the header.
        const bool present = data.size() >= kHeader + 769 && data[data.size() - 769] == 0x0C;
        for (unsigned k = 0; k < 256; ++k) {
            const std::uint8_t* c = present ? &data[data.size() - 768 + 3 * k] : nullptr;
            palette[k] = c ? shadeOfRgb(c[0], c[1], c[2]) : shadeOfGrey(k);
        }
        if (!present) {
            sink.warn(
                "Die PCX-Datei hat keine Palette mit 256 Farben; die Werte gelten als Graustufen.");
        }
    } else if (colours > 0) {
        bool allZero = true;
        for (unsigned k = 0; k < colours; ++k) {
            const std::uint8_t* c = &data[16 + 3 * k];
            palette[k] = shadeOfRgb(c[0], c[1], c[2]);
            allZero = allZero && c[0] == 0 && c[1] == 0 && c[2] == 0;
        }
        // An all-black palette would make every point black, so an even grey ramp replaces it: 0,
        // 85, 170, 255 for four colours.
        if (allZero) {
            for (unsigned k = 0; k < colours; ++k) {
                palette[k] = shadeOfGrey(255 * k / (colours - 1));
            }
        }
    }
    if (!sink.start(width, height)) {
        return;
    }

    // Every line holds planes x bytesPerLine bytes; runs may cross lines.
    const std::size_t lineBytes = std::size_t{planes} * bytesPerLine;
    std::vector<std::uint8_t> line(lineBytes);
    std::vector<Shade> row(width);
    // Stops before the palette's mark, so that a picture cut short cannot take palette bytes for
    // points.
    const std::size_t end =
        palette256 && data.size() >= kHeader + 769 && data[data.size() - 769] == 0x0C
            ? data.size() - 769
            : data.size();
    std::size_t pos = kHeader;
    std::uint8_t runValue = 0;
    unsigned runLeft = 0;
    // The next line into line; false when the data end in it.
    auto readLine = [&]() {
        // k moves only when a byte is stored; reading a code leaves it alone.
        for (std::size_t k = 0; k < lineBytes;) {
            if (runLeft == 0) {
                if (pos >= end) {
                    return false;
                }
                const std::uint8_t b = data[pos++];
                // Two top bits set mean a run, with its length in the low six: C5 1F is five times
                // 1F. A single value from C0 up therefore has to be stored as a run of one.
                if ((b & 0xC0) == 0xC0) {
                    if (pos >= end) {
                        return false;
                    }
                    runLeft = b & 0x3F;  // may be 0: a run of nothing
                    runValue = data[pos++];
                } else {
                    runLeft = 1;
                    runValue = b;
                }
                // Back to the test of runLeft, so that a run of length 0 reads the next code
                // instead of storing a byte.
                continue;
            }
            line[k++] = runValue;
            --runLeft;
        }
        return true;
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        if (!readLine()) {
            sink.fail("die Bilddaten enden in Zeile " + std::to_string(y + 1));
            return;
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            if (rgb) {
                // The planes lie one after another within the line, so a point's samples are
                // bytesPerLine apart.
                const std::uint8_t* p = line.data() + x;
                const Shade v = shadeOfRgb(p[0], p[bytesPerLine], p[2 * bytesPerLine]);
                row[x] = planes == 4 ? onWhite(v, p[3 * bytesPerLine]) : v;
            } else if (planes == 1) {
                row[x] = palette[packedIndex(line.data(), x, bits)];
            } else {
                unsigned index = 0;
                for (unsigned p = 0; p < planes; ++p) {
                    // Plane p supplies bit p of the index: ones in planes 0 and 2 alone give
                    // colour 5.
                    index |= packedIndex(line.data() + p * bytesPerLine, x, 1) << p;
                }
                row[x] = palette[index];
            }
        }
        // Only width points are passed on; padding at the end of each plane is unpacked but not
        // used.
        sink.addRow(y, row.data(), width);
    }
}

}  // namespace tamrilo
