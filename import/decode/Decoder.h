// What every decoder of the import hands its rows to, and the decoders themselves.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "image/PcxHeader.h"
#include "import/Import.h"
#include "import/decode/RowPipe.h"
#include "import/render/AreaScaler.h"
#include "import/render/FitArea.h"
#include "import/render/Orientation.h"
#include "import/tone/Shade.h"

namespace tamrilo {

class ProfileConversion;
class KeptCopy;

// How a decoder's samples lie in its row buffer (8 or 16 bits each, 16 bits big-endian).
enum class Samples {
    Grey,
    GreyAlpha,
    Rgb,
    Rgba,
    YCbCr,         // JPEG: the sRGB code value is Y itself
    JpegRgb,       // JPEG stored as RGB: the code value rounded as libjpeg's grey
    Cmyk,          // JPEG: 255 is full ink
    CmykInverted,  // JPEG as Adobe's programs store it: 0 is full ink
    // Formats that carry no colour profile here:
    Palette,  // one byte each, an index into the colours given to RowSink::usePalette
    Bgr,      // BMP: 8 bits each, blue first
};

// Takes a decoder's rows into the scaler and collects its verdict.
class RowSink {
  public:
    // turn: the user's rotation and flips, after the file's own orientation.
    // stop: the caller's request to end the decoding, from any thread; may be null.
    RowSink(ScaledPicture& picture, Fit fit, Orientation turn = {},
            const std::atomic<bool>* stop = nullptr);
    ~RowSink();

    // The file's own orientation, from its EXIF block (a broken one gives a warning), and its
    // colour profile; before start().
    void useExif(std::span<const std::uint8_t> tiff);
    void useProfile(std::span<const std::uint8_t> icc);
    // The stored points the fit needs at least along each stored axis {x, y}: a decoder that
    // reduces the picture itself keeps at least these.
    std::pair<std::int64_t, std::int64_t> pointsNeeded(std::uint32_t width,
                                                       std::uint32_t height) const;
    // The reduction libjpeg is to decode at for the fit, see jpegReduction.
    unsigned reductionFor(std::uint32_t width, std::uint32_t height, Fit fit) const;

    // The picture's own size; decodedWidth/Height are the points that will arrive when the
    // decoder reduces the picture itself, and those are what the point limit counts, since
    // they cost the work. False, with the reason set, when it is refused.
    bool start(std::uint32_t width, std::uint32_t height, std::uint32_t decodedWidth = 0,
               std::uint32_t decodedHeight = 0);
    bool started() const { return started_; }
    // Builds `copy` from the rows as well: always (a picture kept for refits), or else only
    // where the scaling comes from its reduced points (a single load takes the same path as a
    // refit). Before start().
    void keepInto(KeptCopy* copy, bool always) {
        keep_ = copy;
        keepAlways_ = always;
    }
    // The decoder gives its rows top to bottom, each once and whole; before start().
    void promiseRowsInOrder() { inOrder_ = true; }
    // The decoder gives each row once at most (whole or in part, in any order); before start().
    void promiseRowsOnce() { once_ = true; }
    // The reduction a decoder (libjpeg) decodes at, before start().
    void noteReduction(unsigned reduction) { reduction_ = reduction; }

    // A row of grey values, see AreaScaler::addRow.
    void addRow(std::uint32_t y, const Shade* grey, std::uint32_t count, std::uint32_t x0 = 0,
                std::uint32_t step = 1) {
        if (stopped()) {
            return;
        }
        if (pipe_ != nullptr) {
            pipeShades(y, grey, count, x0, step);
        } else {
            addNow(y, grey, count, x0, step);
        }
        ++rows_;
    }
    // Space for one row of `bytes` sample bytes, for the decoder to fill and hand over with
    // addSamples; valid until the next call to rowSpace, addSamples or addRow. A large picture's
    // rows are turned grey and added up on another thread meanwhile, where the build has threads.
    std::uint8_t* rowSpace(std::size_t bytes);
    // count points of samples for stored row y, as addRow takes them, turned grey (and through
    // the colour profile) as toGrey does: the samples lie in the last rowSpace, or are copied.
    void addSamples(std::uint32_t y, std::uint8_t* samples, std::uint32_t count, Samples layout,
                    int bytesPerSample, std::uint32_t x0 = 0, std::uint32_t step = 1) {
        addSamples(y, samples, count, layout, bytesPerSample, x0, step, false);
    }
    // The same for 8-bit samples of Samples::Palette or Bgr that stay where they are until
    // finish() (a file's own bytes): they are not copied.
    void addFileSamples(std::uint32_t y, const std::uint8_t* samples, std::uint32_t count,
                        Samples layout, std::uint32_t x0) {
        // Never written: these layouts meet no colour profile.
        addSamples(y, const_cast<std::uint8_t*>(samples), count, layout, 1, x0, 1, true);
    }
    // The 256 colours of Samples::Palette, before the first row.
    void usePalette(const Shade* colours) { std::copy(colours, colours + 256, palette_.begin()); }

    // Whether stored row y reaches the screen; the grey values of a row that does not are never
    // looked at, so a decoder need not make them.
    bool needsRow(std::uint32_t y) const {
        return keeping_ ? y < decodedHeight_ : scaler_ != nullptr && scaler_->needsRow(y);
    }
    // True when stored row y reaches no screen cell; the row counts as taken all the same (a
    // file that ends later keeps what came).
    bool skipsRow(std::uint32_t y) {
        if (needsRow(y) || stopped()) {
            return false;
        }
        ++rows_;
        return true;
    }
    // The stored points of a row that reach the screen, [first, end): a decoder may hand over
    // only those.
    std::pair<std::uint32_t, std::uint32_t> neededPoints() const {
        if (keeping_) {
            return {0, decodedWidth_};
        }
        return scaler_ != nullptr ? std::pair(scaler_->firstNeeded(), scaler_->endNeeded())
                                  : std::pair<std::uint32_t, std::uint32_t>(0, 0);
    }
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
    // The same found only after rows came (a check made beside the decode): the picture is
    // refused as if before its first row, with the first `warnings` warnings it had then.
    void refuseInstead(const std::string& reason, std::size_t warnings);
    std::size_t warningCount() const { return picture_.warnings.size(); }
    // A row of samples has arrived, whether the screen needs it or not: the colour profile is
    // tried against the samples' layout then, so that its warning does not depend on the fit.
    void rowArrived(Samples layout, int bytesPerSample);
    // count points of samples (bytesPerSample 1 or 2) as grey on white, converted to sRGB
    // first when the file carries a profile; the samples may be changed on the way.
    void toGrey(std::uint8_t* samples, std::uint32_t count, Samples layout, int bytesPerSample,
                Shade* out);
    std::uint64_t rows() const { return rows_; }

    // The decoder gave up: with rows already taken the picture is kept with a warning,
    // else the load fails.
    void fail(const std::string& reason);
    void warn(const std::string& text);

    void finish();

  private:
    void keepRow(std::uint32_t y, const Shade* grey, std::uint32_t count, std::uint32_t x0,
                 std::uint32_t step);
    void addNow(std::uint32_t y, const Shade* grey, std::uint32_t count, std::uint32_t x0,
                std::uint32_t step) {
        if (scaler_ != nullptr) {
            scaler_->addRow(y, grey, count, x0, step);
        }
        if (keeping_) {
            keepRow(y, grey, count, x0, step);
        }
    }
    void addSamples(std::uint32_t y, std::uint8_t* samples, std::uint32_t count, Samples layout,
                    int bytesPerSample, std::uint32_t x0, std::uint32_t step, bool lasting);
    // toGrey after rowArrived: what may run on the pipe's thread.
    void convert(std::uint8_t* samples, std::uint32_t count, Samples layout, int bytesPerSample,
                 Shade* out);
    // Starts the pipe for the rows to come where it pays; rowBytes: what each row copies.
    void startPipe(bool lasting, std::size_t rowBytes);
    // Takes the pipe's rows to their end; the rows after them are taken here.
    void stopPipe();
    void takeRow(const RowPipe::Row& row, int lane);
    int laneOf(std::uint32_t y) const {
        return laneBand_ == 0 ? 0 : static_cast<int>(y / laneBand_ % kSplitLanes);
    }
    void pipeShades(std::uint32_t y, const Shade* grey, std::uint32_t count, std::uint32_t x0,
                    std::uint32_t step);

    ScaledPicture& picture_;
    Fit fit_;
    Orientation turn_;
    Orientation stored_;
    const std::atomic<bool>* stop_;
    std::unique_ptr<AreaScaler> scaler_;
    bool started_ = false;
    KeptCopy* keep_ = nullptr;
    bool keepAlways_ = false;
    bool keeping_ = false;   // rows go into keep_
    bool fromKept_ = false;  // the screen is scaled from keep_'s reduced points
    bool inOrder_ = false;
    bool once_ = false;
    unsigned reduction_ = 1;
    std::uint32_t decodedWidth_ = 0;
    std::uint32_t decodedHeight_ = 0;
    std::uint64_t rows_ = 0;
    bool failed_ = false;
    bool cancelled_ = false;
    // The colour profile: its bytes until the first row shows the samples it must fit.
    std::vector<std::uint8_t> profile_;
    bool profileTried_ = false;
    std::unique_ptr<ProfileConversion> conversion_;
    std::vector<std::uint8_t> converted_;
    std::array<Shade, 256> palette_{};
    // The decoder's row when no pipe runs, and each lane's grey row.
    std::vector<std::uint8_t> ownRow_;
    static constexpr std::uint32_t kSplitLanes = 2;
    std::vector<Shade> grey_[kSplitLanes];
    bool pipeTried_ = false;
    std::uint32_t laneBand_ = 0;  // stored rows a lane takes in turn; 0: one lane
    std::uint8_t* space_ = nullptr;
    std::size_t spaceBytes_ = 0;
    // Last: ended before anything its threads use.
    std::unique_ptr<RowPipe> pipe_;
};

// A number of points with a dot between each three digits, as the messages show it.
std::string withPoints(std::uint64_t n);

// count points of 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) bytes each, as grey on white.
inline void toGrey(const std::uint8_t* p, std::uint32_t count, int channels, Shade* out) {
    for (std::uint32_t k = 0; k < count; ++k, p += channels) {
        switch (channels) {
            case 1:
                out[k] = shadeOfGrey(p[0]);
                break;
            case 2:
                out[k] = onWhite(shadeOfGrey(p[0]), p[1]);
                break;
            case 3:
                out[k] = shadeOfRgb(p[0], p[1], p[2]);
                break;
            default:
                out[k] = onWhite(shadeOfRgb(p[0], p[1], p[2]), p[3]);
                break;
        }
    }
}

using Bytes = std::span<const std::uint8_t>;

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
// The reduction libjpeg decodes a picture of this size at for a fit, turned by `turn` (the
// file's own orientation, then the user's).
unsigned jpegReduction(std::uint32_t width, std::uint32_t height, Fit fit, Orientation turn,
                       const Placing& placing = {});
// The stored points a fit needs at least along each stored axis {x, y}.
std::pair<std::int64_t, std::int64_t> pointsNeeded(std::uint32_t width, std::uint32_t height,
                                                   Fit fit, Orientation turn,
                                                   const Placing& placing = {});
void decodeGif(Bytes data, RowSink& sink);
void decodeWebp(Bytes data, RowSink& sink);
void decodeTiff(Bytes data, RowSink& sink);
void decodeHeif(Bytes data, RowSink& sink);
// A WebP file's size from its first chunk's header, or nullopt.
std::optional<std::pair<std::uint32_t, std::uint32_t>> webpSize(Bytes head);

// A decode into a screen for options; with `keep`, the rows also go into that copy (always, or
// only where the screen comes from its reduced points).
ScaledPicture decodePicture(Bytes data, const ImportOptions& options, const std::atomic<bool>* stop,
                            KeptCopy* keep, bool keepAlways);
ScaledPicture decodeRgbaPicture(Bytes rgba, std::uint32_t width, std::uint32_t height,
                                const std::string& format, const ImportOptions& options,
                                const std::atomic<bool>* stop, KeptCopy* keep, bool keepAlways);

// The format a file's first bytes show, or nullopt.
enum class Format { Png, Jpeg, Gif, Bmp, Pbm, Pgm, Ppm, Pam, Pcx, Webp, Tiff, Heic, Avif };
std::optional<Format> detectFormat(Bytes head);
const char* formatName(Format format);

}  // namespace tamrilo
