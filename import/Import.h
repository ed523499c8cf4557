// Pictures of any common kind made into a screen's one-bit picture: decoded, turned
// upright, converted to sRGB from an embedded colour profile, laid on white, turned grey,
// scaled with an area filter, then made one-bit.
//
// Two stages, so that a dialog can offer the choices live: scaling (which needs the file)
// runs once per fit and orientation, and gives the grey values in both tones; making it
// one-bit, with the tone and the tone controls, runs on the screen's grey values alone.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/Failure.h"
#include "image/ImageStore.h"
#include "import/Choices.h"

namespace tamrilo {

// Pictures above this many points (3 * 2^24) are refused before decoding, so that any picture
// converts within two seconds: a photo-like 8-bit PNG, every row Paeth-filtered, interlaced
// and with a colour profile to convert, costs up to 36 ns a point (bench/compare-limits.sh).
inline constexpr std::uint64_t kMaxImportPoints = std::uint64_t{3} << 24;
// A JPEG is decoded at down to an eighth of its size, where a point of the picture costs at
// most 0.9 ns (colour at full resolution): its own size may be this large, while the points
// it is decoded to keep the limit above.
inline constexpr std::uint64_t kMaxJpegPoints = std::uint64_t{1} << 30;
// A PNG of 16 bits a sample costs up to three times as much a point, 110 ns interlaced with
// a profile.
inline constexpr std::uint64_t kMaxWidePngPoints = std::uint64_t{1} << 24;
// Neither side may be longer (the scaler keeps a small table per source column and row).
inline constexpr std::uint32_t kMaxImportSide = 1'000'000;
// Files are read whole, up to this size, so that any input stays in bounded memory; a
// picture's header is checked before the rest is read.
inline constexpr std::size_t kMaxImportBytes = 256u << 20;
// The memory a decoder may take for a file of this size: a few kilobytes claiming a huge
// picture stay cheap, while a genuine photo may cost what it takes.
inline constexpr std::uint64_t memoryBudget(std::size_t fileBytes) {
    const std::uint64_t budget = (std::uint64_t{64} << 20) + std::uint64_t{8} * fileBytes;
    return budget < (std::uint64_t{512} << 20) ? budget : std::uint64_t{512} << 20;
}

// Which path a file takes, told from its first bytes (up to 128 of them).
enum class PictureKind {
    OneBitPcx,  // one bit per point and one plane: the PCX decoder as it always was
    Import,     // a picture of a known kind that is decoded and scaled
    Unread,     // a known kind that is not read (PSD, PDF, text, ...): refused with its kind
    Unknown,    // none of these: the PCX decoder too, which warns that it is no PCX file
};
PictureKind classifyPicture(std::span<const std::uint8_t> head);
// Why a file of a known kind that is not read is refused, naming the kind; empty for others.
std::string unreadReason(std::span<const std::uint8_t> head);
// Whether the file takes the import's path; also the test for reading a file beyond the size
// of a one-bit PCX.
inline bool needsImport(std::span<const std::uint8_t> head) {
    return classifyPicture(head) == PictureKind::Import;
}

// The screen cells that the picture covers, the rest being margins.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = kPcE500.width;
    int height = kPcE500.height;
};

// The picture scaled into the screen with the chosen fit.
struct ScaledPicture {
    std::string format;  // "PNG", "JPEG", "GIF", "BMP", "WebP", "TIFF", "HEIC", "AVIF", "PCX", ...
    // Its size as it is seen: after the file's own orientation, before the user's rotation.
    std::uint32_t sourceWidth = 0;
    std::uint32_t sourceHeight = 0;
    // The points the import was given when another decoder (a browser's) had reduced the
    // picture before; 0 when it got them all. A decoder of the core that reduces a picture to
    // what the fit needs leaves these 0.
    std::uint32_t decodedWidth = 0;
    std::uint32_t decodedHeight = 0;
    Fit fit = Fit::Contain;
    Rotation rotation = Rotation::None;
    bool flipHorizontal = false;
    bool flipVertical = false;
    // The machine whose screen it was scaled into.
    MachineId machine = MachineId::PcE500;
    // The columns, from column 0, it was to be fitted into, and those it was fitted into:
    // the whole width for a picture taken point for point.
    int areaWidth = kPcE500.width;
    int fittedWidth = kPcE500.width;
    // The part of it that was fitted (asked for, then as applied); width 0: the whole.
    Crop crop = {};
    // Enlarged and moved by these, as ImportOptions says.
    int zoom = 100;
    int shiftX = 0;
    int shiftY = 0;
    // Row by row from the top, the screen's width a row, 0 dark to 255 light; margins that the
    // fit leaves are light. The average of the points' sRGB code values (the tone srgb, and the
    // threshold rendering).
    std::array<float, kMaxPoints> grey{};
    // The average of their light, on the same scale: 127.5 is half the light.
    std::array<float, kMaxPoints> light{};
    ScreenArea area;
    // Empty on success; else German, naming the format and the decoder's reason.
    std::string error;
    // German, for a picture that was kept but is not whole (data ending early).
    std::vector<std::string> warnings;

    // The caller's stop request ended the decoding; error is then "Abgebrochen.".
    bool cancelled = false;

    bool ok() const { return error.empty(); }
    // The error in the core's one shape of failure: cancelled, or not decodable.
    std::optional<Failure> failure() const {
        if (ok()) {
            return std::nullopt;
        }
        return Failure{cancelled ? FailureKind::Cancelled : FailureKind::Undecodable, error};
    }
};

// The choices that decide where a picture lands, into the picture that is scaled with them.
void takePlacing(ScaledPicture& picture, const ImportOptions& options);
// The other way: the choices that a picture was scaled with.
ImportOptions placedWith(const ScaledPicture& picture);

// Whether the picture was enlarged and moved as options ask.
inline bool placedAs(const ScaledPicture& picture, const ImportOptions& options) {
    return picture.zoom == options.zoom && picture.shiftX == options.shiftX &&
           picture.shiftY == options.shiftY;
}

// Decodes the whole picture in bounded memory, whatever its size; a picture larger than the
// kept picture's side is scaled through its reduced copy wherever a refit would be, so that a
// single load and a refit give the same values. Of the options only the fit, the rotation,
// the flips and the placing (area, crop, zoom, shift) matter here; the others apply in
// renderOneBit. A Fit alone means the whole screen, no rotation and no flip. Once *stop is set
// (from any thread) the decoding ends within a row or block, and the picture comes back
// cancelled.
ScaledPicture scalePictureBytes(std::span<const std::uint8_t> data, const ImportOptions& options,
                                const std::atomic<bool>* stop = nullptr);
ScaledPicture scalePictureBytes(std::span<const std::uint8_t> data, Fit fit,
                                const std::atomic<bool>* stop = nullptr);
// Points decoded elsewhere (a browser), 8-bit RGBA row by row, not premultiplied, already
// upright and in sRGB.
ScaledPicture scaleRgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                        std::uint32_t height, const std::string& format,
                        const ImportOptions& options, const std::atomic<bool>* stop = nullptr);
ScaledPicture scaleRgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                        std::uint32_t height, const std::string& format, Fit fit,
                        const std::atomic<bool>* stop = nullptr);

// Why a picture of this format and size is refused before decoding, in the decoders' words;
// empty when it is within the limits. A JPEG counts as decoded at an eighth of its size, as
// its decoder reduces a picture that large.
std::string sizeRefusal(const std::string& format, std::uint32_t width, std::uint32_t height);
// Up to `length` bytes of a file at `offset`: fewer at its end, none on a failure.
using ReadPart = std::function<std::vector<std::uint8_t>(std::uint64_t offset, std::size_t length)>;

// The same, for the size the header in a file's first bytes gives; empty when that is within
// the limits or the head does not show it. Where a JPEG's frame header lies beyond the head
// (after a photo's EXIF, say), its segments are walked on through `more`, reading only their
// lengths, up to a bounded number of them.
std::string headerRefusal(std::span<const std::uint8_t> head, const ReadPart& more = {});

// Puts the one-bit picture into the store exactly as a one-bit PCX of the screen's size with
// those points would: B packed with a 0 bit for a dark point, and DPunkt; the store takes the
// picture's machine. The tone, the tone
// controls, the rendering, its threshold and invert come from options; fit and orientation
// are those the picture was scaled with.
void renderOneBit(const ScaledPicture& picture, const ImportOptions& options, ImageStore& store);

// The grey values a rendering works on: the light with the tone linear, else the sRGB code
// values (the threshold rendering always takes those), after brightness, contrast and auto
// levels, which leave the margins light.
std::array<float, kMaxPoints> toneValues(const ScaledPicture& picture,
                                         const ImportOptions& options);

class KeptPicture;

// A picture being imported, while the user tries the choices: it is decoded once and kept
// (see KeptPicture), each fit and orientation scaled from that once, on first use; making it
// one-bit then works on the grey values alone, so that tone, tone controls, rendering,
// threshold and invert cost nothing more.

class PictureImport {
  public:
    // A file of one of the import's kinds, read whole; `name` is what messages call it. It is
    // decoded once (see KeptPicture) on first use.
    PictureImport(std::string name, std::vector<std::uint8_t> file);
    // The same, shared with others that read it (a worker scaling it).
    PictureImport(std::string name, std::shared_ptr<const std::vector<std::uint8_t>> file);
    // A picture decoded and kept elsewhere (a worker that scaled it), whose copies it shares.
    PictureImport(std::string name, std::shared_ptr<KeptPicture> kept);
    // Points decoded elsewhere, as scaleRgba takes them.
    PictureImport(std::string name, std::vector<std::uint8_t> rgba, std::uint32_t width,
                  std::uint32_t height, std::string format);
    PictureImport(PictureImport&&) noexcept;
    PictureImport& operator=(PictureImport&&) noexcept;
    ~PictureImport();

    const std::string& name() const { return name_; }
    // Scaled into the machine's screen with the fit, rotation and flips of options. A cancelled
    // result is not kept: the next call decodes again.
    const ScaledPicture& scaled(const ImportOptions& options,
                                const std::atomic<bool>* stop = nullptr);
    // Without rotation and flips.
    const ScaledPicture& scaled(Fit fit, const std::atomic<bool>* stop = nullptr);
    // Whether it has been scaled with the fit, rotation, flips, zoom and shift of options.
    bool hasScaled(const ImportOptions& options) const;
    // A scaling made elsewhere (from a browser's points, strip by strip), kept for its fit,
    // rotation and flips.
    void keepScaled(ScaledPicture picture);
    // Gives back the decoded copies, keeping the file and the scalings made: another scaling
    // decodes the file again, to the same values.
    void releaseCopies();

  private:
    // Where the scaling with the fit, rotation and flips of options is kept.
    static std::size_t slotOf(const ImportOptions& options);

    std::string name_;
    std::shared_ptr<KeptPicture> kept_;
    // By machine, area (the forms' two widths), fit, then rotation and flips.
    std::array<std::unique_ptr<ScaledPicture>, std::size(kMachines) * 2 * 4 * 16> scaled_;
};

// The picture in the store as a version 5 one-bit PCX file of its screen's size (0 bit dark,
// palette black and white), which the PCX decoder reads back to the same points.
std::vector<std::uint8_t> encodeOneBitPcx(const ImageStore& store);

// The report line: the format, the picture's size, the screen's size and how it was made
// one-bit, for example "PNG 640×480 → " and the screen, then ", Floyd-Steinberg".
std::string importReport(const ScaledPicture& picture, const ImportOptions& options);

}  // namespace tamrilo
