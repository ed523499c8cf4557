// Windows and OS/2 bitmaps: 1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8, bottom-up and top-down.
#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "import/decode/Decoder.h"

namespace tamrilo {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

// One channel of a bit-field mask, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    unsigned get(std::uint32_t v, unsigned none) const {
        if (max == 0) {
            return none;
        }
        return static_cast<unsigned>((std::uint64_t{(v & mask) >> shift} * 255 + max / 2) / max);
    }
};

struct Bmp {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    std::uint32_t bits = 0;
    std::uint32_t compression = kRgb;
    std::array<Shade, 256> palette{};  // grey of each colour
    std::uint32_t colours = 0;
    Channel r, g, b, a;
};

// The row's number from the top for the n-th stored row.
std::uint32_t rowFromTop(const Bmp& bmp, std::uint32_t n) {
    return bmp.topDown ? n : bmp.height - 1 - n;
}

void decodeRle(Bytes data, std::size_t pos, const Bmp& bmp, RowSink& sink) {
    std::vector<Shade> row(bmp.width, kWhite);
    std::uint32_t x = 0;  // next point of the row; at the row's end points are dropped
    std::uint32_t n = 0;  // stored row
    // The points of the row set so far, [lo, hi): a finished row hands over only those, and
    // every skip just moves x, so that no step costs the row's width.
    std::uint32_t lo = bmp.width;
    std::uint32_t hi = 0;
    auto flush = [&]() {
        if (lo >= hi) {
            lo = hi = 0;  // nothing set: an empty row, light
        }
        sink.addRow(rowFromTop(bmp, n), row.data() + lo, hi - lo, lo);
        std::fill(row.begin() + lo, row.begin() + hi, kWhite);
        lo = bmp.width;
        hi = 0;
        ++n;
        x = 0;
    };
    auto skip = [&](std::uint32_t count) { x += std::min(count, bmp.width - x); };
    // count points, alternating between the colours first and second (the same for RLE8).
    auto put = [&](std::uint32_t count, unsigned first, unsigned second) {
        const std::uint32_t end = x + std::min(count, bmp.width - x);
        for (std::uint32_t k = x; k < end; ++k) {
            row[k] = bmp.palette[((k - x) % 2 == 0 ? first : second) & 0xFF];
        }
        if (end > x) {
            lo = std::min(lo, x);
            hi = std::max(hi, end);
        }
        x = end;
    };
    // The row begun is kept before the verdict, so that even a cut in the first row leaves a
    // picture with a warning.
    auto endsEarly = [&](std::string reason) {
        if (x > 0) {
            flush();
        }
        sink.fail(reason);
    };
    const bool four = bmp.compression == kRle4;
    while (n < bmp.height) {
        if (sink.stopped()) {
            return;
        }
        if (data.size() - pos < 2) {
            endsEarly("die RLE-Daten enden in Zeile " + std::to_string(n + 1));
            return;
        }
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            put(count, four ? value >> 4 : value, four ? value & 0x0F : value);
        } else if (value == 0) {
            flush();
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (data.size() - pos < 2) {
                endsEarly("ein Sprung ist abgeschnitten");
                return;
            }
            const unsigned dx = data[pos];
            const unsigned dy = data[pos + 1];
            pos += 2;
            for (unsigned k = 0; k < dy && n < bmp.height; ++k) {
                const std::uint32_t keep = x;
                flush();
                x = keep;
            }
            skip(dx);
        } else {
            // value points given literally, padded to an even number of bytes
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (data.size() - pos < bytes) {
                endsEarly("die RLE-Daten enden in Zeile " + std::to_string(n + 1));
                return;
            }
            for (unsigned k = 0; k < value && x < bmp.width; ++k) {
                const unsigned byte = data[pos + (four ? k / 2 : k)];
                const unsigned index = four ? (k % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte;
                put(1, index, index);
            }
            pos = std::min(data.size(), pos + bytes + (bytes & 1));  // the pad may be missing
        }
    }
    if (x > 0 && n < bmp.height) {
        flush();
    }
}

void decodeRows(Bytes data, std::size_t pos, const Bmp& bmp, RowSink& sink) {
    const std::uint64_t stride = (std::uint64_t{bmp.width} * bmp.bits + 31) / 32 * 4;
    std::vector<Shade> row(bmp.width);
    sink.usePalette(bmp.palette.data());
    for (std::uint32_t n = 0; n < bmp.height && !sink.stopped(); ++n) {
        if (pos > data.size() || data.size() - pos < stride) {
            sink.fail("die Bilddaten enden in Zeile " + std::to_string(n + 1));
            return;
        }
        const std::uint32_t y = rowFromTop(bmp, n);
        if (sink.skipsRow(y)) {
            pos += stride;
            continue;
        }
        const std::uint8_t* p = data.data() + pos;
        // Only the points that reach the screen, one loop per depth.
        const auto [first, end] = sink.neededPoints();
        switch (bmp.bits) {
            case 1:
            case 4:
                for (std::uint32_t x = first; x < end; ++x) {
                    row[x - first] = bmp.palette[packedIndex(p, x, bmp.bits)];
                }
                break;
            case 8:
            case 24:
                // Handed over as they lie in the file: where the picture is large, other threads
                // turn them grey.
                sink.addFileSamples(y, p + std::size_t{bmp.bits / 8} * first, end - first,
                                    bmp.bits == 8 ? Samples::Palette : Samples::Bgr, first);
                pos += stride;
                continue;
            default:
                for (std::uint32_t x = first; x < end; ++x) {
                    const std::uint32_t v = bmp.bits == 16 ? le16(p + 2 * x) : le32(p + 4 * x);
                    row[x - first] =
                        onWhite(shadeOfRgb(bmp.r.get(v, 0), bmp.g.get(v, 0), bmp.b.get(v, 0)),
                                bmp.a.get(v, 255));
                }
                break;
        }
        sink.addRow(y, row.data(), end - first, first);
        pos += stride;
    }
}

}  // namespace

void decodeBmp(Bytes data, RowSink& sink) {
    if (data.size() < 26) {
        sink.fail("der Kopf ist unvollständig");
        return;
    }
    const std::uint32_t dataOffset = le32(&data[10]);
    const std::uint32_t infoSize = le32(&data[14]);
    if (data.size() < 14 + std::size_t{infoSize}) {
        sink.fail("der Kopf ist unvollständig");
        return;
    }
    const std::uint8_t* info = &data[14];
    Bmp bmp;
    bool core = infoSize == 12;
    std::int64_t height = 0;
    if (core) {
        bmp.width = le16(info + 4);
        height = le16(info + 6);
        bmp.bits = le16(info + 10);
    } else {
        bmp.width = le32(info + 4);
        height = static_cast<std::int32_t>(le32(info + 8));
        bmp.bits = le16(info + 14);
        bmp.compression = infoSize >= 20 ? le32(info + 16) : kRgb;
        bmp.colours = infoSize >= 36 ? le32(info + 32) : 0;
        if (static_cast<std::int32_t>(bmp.width) < 0) {
            sink.fail("negative Breite");
            return;
        }
    }
    bmp.topDown = height < 0;
    bmp.height = static_cast<std::uint32_t>(height < 0 ? -height : height);

    const bool rle = bmp.compression == kRle8 || bmp.compression == kRle4;
    const bool fields = bmp.compression == kBitfields || bmp.compression == kAlphaBitfields;
    const bool validDepth = bmp.bits == 1 || bmp.bits == 4 || bmp.bits == 8 || bmp.bits == 16 ||
                            bmp.bits == 24 || bmp.bits == 32;
    if (!validDepth || (bmp.compression == kRle8 && bmp.bits != 8) ||
        (bmp.compression == kRle4 && bmp.bits != 4) ||
        (fields && bmp.bits != 16 && bmp.bits != 32) ||
        (!rle && !fields && bmp.compression != kRgb)) {
        sink.fail("nicht unterstützte Art: " + std::to_string(bmp.bits) + " Bit, Kompression " +
                  std::to_string(bmp.compression));
        return;
    }

    // Palette right after the info header (and any masks following a 40-byte one).
    std::size_t pos = 14 + std::size_t{infoSize};
    if (fields) {
        std::uint32_t m[4] = {};
        const int count = bmp.compression == kAlphaBitfields ? 4 : 3;
        if (infoSize >= 52) {
            for (int k = 0; k < 4 && 40 + 4 * k + 4 <= static_cast<int>(infoSize); ++k) {
                m[k] = le32(info + 40 + 4 * k);
            }
        } else {
            if (data.size() - pos < 4u * count) {
                sink.fail("die Farbmasken fehlen");
                return;
            }
            for (int k = 0; k < count; ++k) {
                m[k] = le32(&data[pos + 4 * k]);
            }
            pos += 4u * count;
        }
        bmp.r = Channel(m[0]);
        bmp.g = Channel(m[1]);
        bmp.b = Channel(m[2]);
        bmp.a = Channel(m[3]);
    } else if (bmp.bits == 16) {
        bmp.r = Channel(0x7C00);
        bmp.g = Channel(0x03E0);
        bmp.b = Channel(0x001F);
    } else if (bmp.bits == 32) {
        // Without masks the fourth byte carries no meaning.
        bmp.r = Channel(0x00FF0000);
        bmp.g = Channel(0x0000FF00);
        bmp.b = Channel(0x000000FF);
    }
    if (bmp.bits <= 8) {
        const std::uint32_t most = 1u << bmp.bits;
        const std::uint32_t entries = bmp.colours == 0 || bmp.colours > most ? most : bmp.colours;
        const std::size_t entrySize = core ? 3 : 4;
        for (std::uint32_t k = 0; k < entries; ++k) {
            const std::size_t at = pos + k * entrySize;
            if (at + 3 > data.size()) {
                break;
            }
            bmp.palette[k] = shadeOfRgb(data[at + 2], data[at + 1], data[at]);
        }
    }
    if (bmp.topDown && !rle) {
        sink.promiseRowsInOrder();
    }
    if (!rle) {
        sink.promiseRowsOnce();
    }
    if (!sink.start(bmp.width, bmp.height)) {
        return;
    }
    if (dataOffset >= data.size()) {
        sink.fail("die Bilddaten fehlen");
        return;
    }
    if (rle) {
        decodeRle(data, dataOffset, bmp, sink);
    } else {
        decodeRows(data, dataOffset, bmp, sink);
    }
}

}  // namespace tamrilo
