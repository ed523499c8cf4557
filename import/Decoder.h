// What every decoder of the import hands its rows to, and the decoders themselves.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "import/AreaScaler.h"
#include "import/Import.h"

namespace tamrilo {

// Takes a decoder's rows into the scaler and collects its verdict.
class RowSink {
  public:
    RowSink(ScaledPicture& picture, Fit fit, const std::atomic<bool>* stop = nullptr)
        : picture_(picture), fit_(fit), stop_(stop) {}

    // The picture's own size; decodedWidth/Height are the points that will arrive when the
    // decoder reduces the picture itself, and those are what the point limit counts, since
    // they cost the work. False, with the reason set, when it is refused.
    bool start(std::uint32_t width, std::uint32_t height, std::uint32_t decodedWidth = 0,
               std::uint32_t decodedHeight = 0);
    bool started() const { return scaler_ != nullptr; }

    // A row of grey values, see AreaScaler::addRow.
    void addRow(std::uint32_t y, const float* grey, std::uint32_t count, std::uint32_t x0 = 0,
                std::uint32_t step = 1) {
        if (stopped()) {
            return;
        }
        scaler_->addRow(y, grey, count, x0, step);
        ++rows_;
    }
    std::uint64_t rows() const { return rows_; }

    // Whether the caller asked for the decoding to end. Decoders ask once per row or block
    // and then end at once; the picture becomes cancelled whatever else happened.
    bool stopped() {
        if (!cancelled_ && stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
            cancelled_ = true;
        }
        return cancelled_;
    }

    // The picture is refused for what decoding it would cost, as start() refuses its size.
    void refuse(const std::string& reason);

    // The decoder gave up: with rows already taken the picture is kept with a warning,
    // else the load fails.
    void fail(const std::string& reason);
    void warn(const std::string& text);

    void finish();

  private:
    ScaledPicture& picture_;
    Fit fit_;
    const std::atomic<bool>* stop_;
    std::unique_ptr<AreaScaler> scaler_;
    std::uint64_t rows_ = 0;
    bool failed_ = false;
    bool cancelled_ = false;
};

// A number of points with a dot between each three digits, as the messages show it.
std::string withPoints(std::uint64_t n);

// Grey value of a colour, with the usual luma weights; exact for black and white.
inline float lumaOf(unsigned r, unsigned g, unsigned b) {
    return static_cast<float>(299 * r + 587 * g + 114 * b) / 1000.0f;
}
// A grey value v (0..255) with coverage a (0..255), laid on white.
inline float onWhite(float v, unsigned a) {
    return a == 255 ? v : 255.0f - (255.0f - v) * static_cast<float>(a) / 255.0f;
}

// count points of 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) bytes each, as grey on white.
inline void toGrey(const std::uint8_t* p, std::uint32_t count, int channels, float* out) {
    for (std::uint32_t k = 0; k < count; ++k, p += channels) {
        switch (channels) {
            case 1:
                out[k] = p[0];
                break;
            case 2:
                out[k] = onWhite(p[0], p[1]);
                break;
            case 3:
                out[k] = lumaOf(p[0], p[1], p[2]);
                break;
            default:
                out[k] = onWhite(lumaOf(p[0], p[1], p[2]), p[3]);
                break;
        }
    }
}

using Bytes = std::span<const std::uint8_t>;

// Little-endian numbers of the BMP and PCX headers.
inline std::uint32_t le16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}
inline std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Point x of a row packed at bits (1, 2 or 4) each, the first in the highest bits of a byte.
inline unsigned packedIndex(const std::uint8_t* row, std::uint32_t x, unsigned bits) {
    const std::uint64_t at = std::uint64_t{x} * bits;
    return (row[at / 8] >> (8 - bits - at % 8)) & ((1u << bits) - 1);
}

// A file in memory handed to a library's read callback piece by piece.
struct MemoryInput {
    Bytes data;
    std::size_t pos = 0;

    // Copies up to length bytes to out; the number copied.
    std::size_t read(void* out, std::size_t length) {
        const std::size_t n = std::min(length, data.size() - pos);
        std::memcpy(out, data.data() + pos, n);
        pos += n;
        return n;
    }
};

// False, with the load failed, when the library a decoder needs could not be bound.
inline bool libraryReady(const std::string& error, RowSink& sink) {
    if (!error.empty()) {
        sink.fail(error);
    }
    return error.empty();
}

// Why a build without a library's headers does not read its format.
inline std::string notBuilt(const char* format, const char* library) {
    return std::string(format) + " wird von diesem Build nicht unterstützt (ohne " + library +
           " übersetzt)";
}

void decodeNetpbm(Bytes data, RowSink& sink);
void decodeBmp(Bytes data, RowSink& sink);
void decodeColourPcx(Bytes data, RowSink& sink);
void decodePng(Bytes data, RowSink& sink);
void decodeJpeg(Bytes data, RowSink& sink, Fit fit);
void decodeGif(Bytes data, RowSink& sink);

// The format a file's first bytes show, or nullopt.
enum class Format { Png, Jpeg, Gif, Bmp, Pbm, Pgm, Ppm, Pam, Pcx };
std::optional<Format> detectFormat(Bytes head);
const char* formatName(Format format);

}  // namespace tamrilo
