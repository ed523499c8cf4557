// The import's entry points: which decoder takes a file, and the limits every picture meets.
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "import/KeptPicture.h"
#include "import/decode/Decoder.h"
#include "import/decode/Formats.h"
#include "import/render/FitArea.h"

namespace tamrilo {

// Sets a point before each group of three digits, working from the right so that the positions
// still to come do not move: 1234567 gets one at 4, then one at 1, and becomes 1.234.567. Up to
// three digits stay as they are.
std::string withPoints(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3) {
        digits.insert(static_cast<std::size_t>(pos), ".");
    }
    return digits;
}

// Checks the size against the limits and settles where the picture lands, before any row is taken.
// On false the reason is in picture_.error; on true either scaler_ exists or fromKept_ tells
// finish to take the screen from the kept copy. A decoded side of 0 means that this side is
// decoded at its full length.
bool RowSink::start(std::uint32_t width, std::uint32_t height, std::uint32_t decodedWidth,
                    std::uint32_t decodedHeight) {
    picture_.sourceWidth = stored_.transpose ? height : width;
    picture_.sourceHeight = stored_.transpose ? width : height;
    if (keep_ != nullptr) {
        keep_->noteSize(width, height, reduction_);
    }
    if (width == 0 || height == 0) {
        picture_.error = picture_.format + "-Bild kann nicht gelesen werden: es ist " +
                         std::to_string(width) + " × " + std::to_string(height) +
                         " Punkte groß und damit leer.";
        return false;
    }
    const std::uint32_t dw = decodedWidth != 0 ? decodedWidth : width;
    const std::uint32_t dh = decodedHeight != 0 ? decodedHeight : height;
    // Only libjpeg reduces a picture while it decodes it, at little cost a point; a picture
    // reduced elsewhere (a browser) has been decoded whole, and meets the limit as it is.
    const bool reduced = (dw != width || dh != height) && picture_.format == "JPEG";
    // Multiplied in 64 bits, as the product of two 32-bit sides can overflow. A JPEG of 20000 ×
    // 10000 decoded at 2500 × 1250 has 200,000,000 points, within kMaxJpegPoints, and 3,125,000
    // decoded ones, within kMaxImportPoints, so it passes; decoded at full size it would be
    // refused.
    const std::uint64_t points = std::uint64_t{width} * height;
    const std::uint64_t decoded = std::uint64_t{dw} * dh;
    const std::uint64_t most = reduced ? kMaxJpegPoints : kMaxImportPoints;
    if (points > most || decoded > kMaxImportPoints || width > kMaxImportSide ||
        height > kMaxImportSide) {
        std::string what = std::to_string(width) + " × " + std::to_string(height) + " = " +
                           withPoints(points) + " Punkte";
        std::string allowed = withPoints(most) + " Punkte";
        if (reduced) {
            what += ", verkleinert dekodiert " + std::to_string(dw) + " × " + std::to_string(dh) +
                    " = " + withPoints(decoded);
            allowed += ", verkleinert " + withPoints(kMaxImportPoints) + ",";
        }
        picture_.error = picture_.format + "-Bild wird nicht gelesen: " + what +
                         "; erlaubt sind höchstens " + allowed + " und " +
                         withPoints(kMaxImportSide) + " Punkte je Seite.";
        return false;
    }
    const Orientation turn = stored_.then(turn_);
    const ScreenPlacement whole = placeOnScreen(width, height, fit_, turn, placingOf(picture_));
    if (whole.outside) {
        picture_.error = cropOutside(picture_.crop, turn.transpose ? height : width,
                                     turn.transpose ? width : height);
        return false;
    }
    picture_.area = whole.area;
    picture_.fittedWidth = whole.fittedWidth;
    // Replaces the crop asked for by the part really fitted, so it must come after the placement
    // above, which starts from the picture's own choices.
    picture_.crop = whole.part;
    // The placement so far counts in the file's points, while the rows come in decoded ones.
    const ScreenPlacement place = inDecoded(whole, width, height, dw, dh, turn);
    decodedWidth_ = dw;
    decodedHeight_ = dh;
    if (keep_ != nullptr) {
        keep_->start(width, height, dw, dh, reduction_);
        // The copy stands in for direct scaling only if it is a reduced one and serves this
        // placement. With keepAlways_ it is kept in either case, so keeping_ can be true while
        // scaler_ makes the screen.
        fromKept_ = keep_->reduced() && keep_->serves(place, turn);
        keeping_ = keepAlways_ || fromKept_;
        if (fromKept_ && !keepAlways_) {
            keep_->servesOneFit();
        }
        // True when the copy is wanted for this one placement alone. Rows in order can then be
        // streamed into it; otherwise rowsComeOnce gets the placement, or null when the copy has
        // to serve other fits as well.
        const bool single = fromKept_ && !keepAlways_;
        if (single && inOrder_) {
            keep_->streamInto(place, turn, machineOf(picture_.machine));
        } else if (once_ || inOrder_) {
            keep_->rowsComeOnce(single ? &place : nullptr, turn, machineOf(picture_.machine));
        }
    }
    // Without a scaler finish leaves the screen light at first and has the kept copy fill it.
    if (!fromKept_) {
        scaler_ = std::make_unique<AreaScaler>(dw, dh, place.columns, place.rows,
                                               machineOf(picture_.machine), turn);
    }
    started_ = true;
    return true;
}

// Uses keep_ unchecked, so it may be called only when a kept copy is attached.
void RowSink::keepRow(std::uint32_t y, const Shade* grey, std::uint32_t count, std::uint32_t x0,
                      std::uint32_t step) {
    keep_->addRow(y, grey, count, x0, step);
}

// How many points the whole picture must have, across and down in the file's own orientation, to
// give the fit all the points it shows. The fit is worked out on the sides as seen, so a
// transposing turn swaps them on the way in and the results on the way out.
std::pair<std::int64_t, std::int64_t> pointsNeeded(std::uint32_t width, std::uint32_t height,
                                                   Fit fit, Orientation turn,
                                                   const Placing& placing) {
    const std::uint32_t seenWidth = turn.transpose ? height : width;
    const std::uint32_t seenHeight = turn.transpose ? width : height;
    // A crop is enlarged to the size the fit gives it: the whole picture at that scale.
    const Fitting fitting = fitPlaced(seenWidth, seenHeight, fit, placing);
    const auto whole = [](const Placement& p, std::uint32_t seen) {
        // Scales the cells up from the part shown to the whole side, rounded up so that no point
        // is short: a size of 240 over a span of 300 on a side of 600 gives (144000 + 299) / 300 =
        // 480. A span of 0 would divide by zero, so the size is taken as it is.
        return p.span > 0 ? (p.size * seen + p.span - 1) / p.span : p.size;
    };
    const std::int64_t across = whole(fitting.columns, seenWidth);
    const std::int64_t down = whole(fitting.rows, seenHeight);
    return turn.transpose ? std::pair(down, across) : std::pair(across, down);
}

std::pair<std::int64_t, std::int64_t> RowSink::pointsNeeded(std::uint32_t width,
                                                            std::uint32_t height) const {
    return tamrilo::pointsNeeded(width, height, fit_, stored_.then(turn_), placingOf(picture_));
}

// The reduction to decode with: the largest that still leaves at least the points the fit
// puts on the screen, but no more than a half. Coarser scales average a whole block's code
// values before they become light, which darkens textured parts of a photo by up to 1 %; only
// a picture whose half would exceed the import's point limit is decoded coarser.
unsigned jpegReduction(std::uint32_t width, std::uint32_t height, Fit fit, Orientation turn,
                       const Placing& placing) {
    if (fit == Fit::None) {
        return 1;  // the loop below would reduce a 1 × 1 picture
    }
    const auto points = [&](unsigned d) {
        // Each side is rounded up before multiplying, so a side of 1001 points counts as 126 at an
        // eighth.
        return std::uint64_t{(width + d - 1) / d} * ((height + d - 1) / d);
    };
    const auto [needX, needY] = pointsNeeded(width, height, fit, turn, placing);
    unsigned chosen = 1;
    // Tried from the coarsest down, so the first that leaves enough points on both sides is the
    // largest usable one; if none does, chosen stays 1.
    for (unsigned d : {8u, 4u, 2u}) {
        if ((width + d - 1) / d >= needX && (height + d - 1) / d >= needY) {
            chosen = d;
            break;
        }
    }
    if (points(1) > kMaxJpegPoints) {
        return chosen;  // refused; its message names the reduction that sizeRefusal assumes
    }
    // Starts at a half at most and goes coarser only while the points are too many, never beyond
    // chosen. If an eighth would do for the fit, 16000 × 12000 stays at a half with 48,000,000
    // points, but 20000 × 15000 would have 75,000,000 there and goes on to a quarter with
    // 18,750,000.
    unsigned d = std::min(chosen, 2u);
    while (d < chosen && points(d) > kMaxImportPoints) {
        d *= 2;
    }
    return d;
}

unsigned RowSink::reductionFor(std::uint32_t width, std::uint32_t height, Fit fit) const {
    return jpegReduction(width, height, fit, stored_.then(turn_), placingOf(picture_));
}

// Only the first failure counts, and what it does depends on the rows taken so far: after at least
// one the picture is kept with a warning and error stays as it is, before that the failure becomes
// the error unless one is already set.
void RowSink::fail(const std::string& reason) {
    if (failed_) {
        return;
    }
    failed_ = true;
    if (rows_ > 0) {
        picture_.warnings.push_back("Die " + picture_.format + "-Daten sind nicht vollständig (" +
                                    reason + "); was fehlt, bleibt hell.");
    } else if (picture_.error.empty()) {
        picture_.error = picture_.format + "-Bild kann nicht dekodiert werden: " + reason;
    }
}

// Adds each text once, so a decoder may repeat a warning for every row or block without filling
// the list.
void RowSink::warn(const std::string& text) {
    if (std::find(picture_.warnings.begin(), picture_.warnings.end(), text) ==
        picture_.warnings.end()) {
        picture_.warnings.push_back(text);
    }
}

// Keeps an error that is already there. Setting failed_ makes a later fail return at once, so a
// refusal is not followed by a message about incomplete data.
void RowSink::refuse(const std::string& reason) {
    if (picture_.error.empty()) {
        picture_.error = picture_.format + "-Bild wird nicht gelesen: " + reason;
    }
    failed_ = true;
}

// Unlike refuse, overwrites the error. The caller passes the number of warnings to keep, and those
// added after them are dropped.
void RowSink::refuseInstead(const std::string& reason, std::size_t warnings) {
    picture_.error = picture_.format + "-Bild wird nicht gelesen: " + reason;
    // The minimum keeps resize from growing the list, which would append empty warnings.
    picture_.warnings.resize(std::min(warnings, picture_.warnings.size()));
    failed_ = true;
}

// Ends the decoding and fills both screens, so it has to run after the last row and after any
// error has been set: an error decides between scaled values and a blank screen.
void RowSink::finish() {
    if (pipe_ != nullptr) {
        stopPipe();
    }
    // A stop outranks whatever happened before: it replaces an earlier error and drops the
    // warnings, which would describe a picture nobody gets.
    if (stopped()) {
        picture_.cancelled = true;
        picture_.error = "Abgebrochen.";
        picture_.warnings.clear();
    }
    // Data that ended early after some rows is only a warning, so it still reaches the scaler. An
    // error, or a picture to be taken from the kept copy, gives a light screen here.
    if (scaler_ != nullptr && picture_.error.empty()) {
        scaler_->finish(picture_.grey, picture_.light);
    } else {
        picture_.grey.fill(255.0f);
        picture_.light.fill(255.0f);
    }
    // The copy must be finished before it is scaled from. With keepAlways_ it is also told of a
    // picture that start refused, as the error is passed along in picture_; a cancelled one is not
    // handed on.
    if (keep_ != nullptr && (keeping_ || keepAlways_) && !picture_.cancelled) {
        keep_->finish(picture_, stored_);
        if (fromKept_ && picture_.error.empty()) {
            keep_->scaleInto(picture_, fit_, turn_, stop_);
        }
    }
}

// Has to list the same fields as placedWith: one missing in either would be lost on the way from
// options to picture and back, and keepScaled finds its slot through that way back.
void takePlacing(ScaledPicture& picture, const ImportOptions& options) {
    picture.fit = options.fit;
    picture.rotation = options.rotation;
    picture.flipHorizontal = options.flipHorizontal;
    picture.flipVertical = options.flipVertical;
    picture.areaWidth = options.areaWidth;
    picture.crop = options.crop;
    picture.zoom = options.zoom;
    picture.shiftX = options.shiftX;
    picture.shiftY = options.shiftY;
    picture.machine = options.machine;
}

// The choices that do not decide the placing keep their defaults. After a successful start the
// crop is the one applied, which can differ from the one asked for.
ImportOptions placedWith(const ScaledPicture& picture) {
    ImportOptions options;
    options.fit = picture.fit;
    options.rotation = picture.rotation;
    options.flipHorizontal = picture.flipHorizontal;
    options.flipVertical = picture.flipVertical;
    options.areaWidth = picture.areaWidth;
    options.crop = picture.crop;
    options.zoom = picture.zoom;
    options.shiftX = picture.shiftX;
    options.shiftY = picture.shiftY;
    options.machine = picture.machine;
    return options;
}

namespace {

// A picture that is all light until its rows arrive, with the choices it is scaled with.
ScaledPicture blankPicture(const ImportOptions& options) {
    ScaledPicture picture;
    takePlacing(picture, options);
    picture.grey.fill(255.0f);
    picture.light.fill(255.0f);
    return picture;
}

ImportOptions fitOnly(Fit fit) {
    ImportOptions options;
    options.fit = fit;
    options.areaWidth = kPcE500.width;
    return options;
}

}  // namespace

// Finds the format from the data, lets its decoder feed a sink that writes into picture, and
// closes the sink. With keepAlways the copy is kept for later fits; otherwise it is used only
// where start finds that it serves this one.
ScaledPicture decodePicture(Bytes data, const ImportOptions& options, const std::atomic<bool>* stop,
                            KeptCopy* keep, bool keepAlways) {
    ScaledPicture picture = blankPicture(options);
    const Fit fit = options.fit;
    const std::optional<Format> format = detectFormat(data);
    if (!format) {
        // Returns without a sink; the values are already light from blankPicture.
        picture.error = "Das Bild hat kein bekanntes Format (" + readKindsText() + ").";
        return picture;
    }
    picture.format = formatName(*format);
    RowSink sink(picture, fit, chosenOrientation(options), stop);
    sink.keepInto(keep, keepAlways);
    // A stop set before the decoding starts skips the decoder, and finish turns it into the
    // cancelled result.
    if (sink.stopped()) {
        sink.finish();
        return picture;
    }
    switch (*format) {
        case Format::Png:
            decodePng(data, sink);
            break;
        case Format::Jpeg:
            decodeJpeg(data, sink, fit);
            break;
        case Format::Gif:
            decodeGif(data, sink);
            break;
        case Format::Bmp:
            decodeBmp(data, sink);
            break;
        case Format::Pbm:
        case Format::Pgm:
        case Format::Ppm:
        case Format::Pam:
            decodeNetpbm(data, sink);
            break;
        case Format::Pcx:
            decodeColourPcx(data, sink);
            break;
        case Format::Webp:
            decodeWebp(data, sink);
            break;
        case Format::Tiff:
            decodeTiff(data, sink);
            break;
        case Format::Heic:
        case Format::Avif:
            decodeHeif(data, sink);
            break;
    }
    // Catches a decoder that returned without a picture and without a reason. It must come before
    // finish, which would otherwise take the empty error for success.
    if (picture.error.empty() && !sink.started()) {
        picture.error = picture.format + "-Bild kann nicht dekodiert werden: keine Bilddaten";
    }
    sink.finish();
    return picture;
}

ScaledPicture scalePictureBytes(std::span<const std::uint8_t> data, const ImportOptions& options,
                                const std::atomic<bool>* stop) {
    // Lives for this call alone: it lets a large picture go through the same reduced copy as a
    // refit, and its memory is given back on return.
    KeptCopy once;
    return decodePicture(data, options, stop, &once, false);
}

ScaledPicture scalePictureBytes(std::span<const std::uint8_t> data, Fit fit,
                                const std::atomic<bool>* stop) {
    return scalePictureBytes(data, fitOnly(fit), stop);
}

ScaledPicture scaleRgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                        std::uint32_t height, const std::string& format, Fit fit,
                        const std::atomic<bool>* stop) {
    return scaleRgba(rgba, width, height, format, fitOnly(fit), stop);
}

ScaledPicture scaleRgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                        std::uint32_t height, const std::string& format,
                        const ImportOptions& options, const std::atomic<bool>* stop) {
    KeptCopy once;
    return decodeRgbaPicture(rgba, width, height, format, options, stop, &once, false);
}

// Takes the same way through the sink as decodePicture, with the points at hand instead of a
// decoder. The format is only the caller's label, used in messages and in the limits of start.
ScaledPicture decodeRgbaPicture(Bytes rgba, std::uint32_t width, std::uint32_t height,
                                const std::string& format, const ImportOptions& options,
                                const std::atomic<bool>* stop, KeptCopy* keep, bool keepAlways) {
    ScaledPicture picture = blankPicture(options);
    picture.format = format;
    RowSink sink(picture, options.fit, chosenOrientation(options), stop);
    sink.keepInto(keep, keepAlways);
    if (sink.start(width, height)) {
        // Divides instead of multiplying so that a huge size cannot overflow; width is not 0 here,
        // as start refuses that. For 10 × 3 points 120 bytes are needed: 119 / 4 / 10 gives 2,
        // which is less than 3.
        if (rgba.size() / 4 / width < height) {
            picture.error = format + "-Bild: zu wenige Punktdaten für " + std::to_string(width) +
                            " × " + std::to_string(height) + " Punkte.";
        } else {
            std::vector<Shade> row(width);
            // Asked only after start, which has settled the placement. Just the columns from first
            // up to but not including end are turned grey, and addRow is told where they begin.
            const auto [first, end] = sink.neededPoints();
            for (std::uint32_t y = 0; y < height && !sink.stopped(); ++y) {
                if (!sink.skipsRow(y)) {
                    toGrey(rgba.data() + std::size_t{4} * (std::size_t{width} * y + first),
                           end - first, 4, row.data());
                    sink.addRow(y, row.data(), end - first, first);
                }
            }
        }
    }
    sink.finish();
    return picture;
}

// Runs only the checks of start on a throwaway picture, so the limits and their wording stay in
// one place.
std::string sizeRefusal(const std::string& format, std::uint32_t width, std::uint32_t height) {
    ScaledPicture picture;
    picture.format = format;
    RowSink sink(picture, Fit::Contain);
    const bool jpeg = format == "JPEG";
    // The eighth is rounded up. A JPEG of 30000 × 30000 has 900,000,000 points and 3750 × 3750
    // decoded ones and is within the limits; the same size as PNG is refused. Zeros for other
    // formats mean full size.
    sink.start(width, height, jpeg ? (width + 7) / 8 : 0, jpeg ? (height + 7) / 8 : 0);
    return picture.error;
}

// The bytes are moved, not copied, into a shared constant vector, so others can read them while
// none changes them.
PictureImport::PictureImport(std::string name, std::vector<std::uint8_t> file)
    : name_(std::move(name)),
      kept_(std::make_unique<KeptPicture>(
          std::make_shared<const std::vector<std::uint8_t>>(std::move(file)))) {}

PictureImport::PictureImport(std::string name,
                             std::shared_ptr<const std::vector<std::uint8_t>> file)
    : name_(std::move(name)), kept_(std::make_unique<KeptPicture>(std::move(file))) {}

PictureImport::PictureImport(std::string name, std::shared_ptr<KeptPicture> kept)
    : name_(std::move(name)), kept_(std::move(kept)) {}

PictureImport::PictureImport(std::string name, std::vector<std::uint8_t> rgba, std::uint32_t width,
                             std::uint32_t height, std::string format)
    : name_(std::move(name)),
      kept_(std::make_unique<KeptPicture>(
          std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)), width, height,
          std::move(format))) {}

PictureImport::PictureImport(PictureImport&&) noexcept = default;
PictureImport& PictureImport::operator=(PictureImport&&) noexcept = default;
PictureImport::~PictureImport() = default;

// Packs the choices into one index: flips take 0 to 3, the rotation steps of 4, the fit steps of
// 16, the area 64 and the machine steps of 128. On machine 0 at full width, fit 1 with rotation 1
// and a horizontal flip gives 64 + 16 + 4 + 2 = 86. This needs rotation and fit values from 0 to
// 3; the size of scaled_ follows the same layout.
std::size_t PictureImport::slotOf(const ImportOptions& options) {
    const std::size_t turn = static_cast<std::size_t>(options.rotation) * 4 +
                             (options.flipHorizontal ? 2 : 0) + (options.flipVertical ? 1 : 0);
    const std::size_t area = options.areaWidth >= machineOf(options.machine).width ? 64 : 0;
    return static_cast<std::size_t>(options.machine) * 128 + area +
           static_cast<std::size_t>(options.fit) * 16 + turn;
}

// Zoom and shift are not part of the index, so a filled slot has to be compared with them too.
bool PictureImport::hasScaled(const ImportOptions& options) const {
    const auto& slot = scaled_.at(slotOf(options));
    return slot != nullptr && placedAs(*slot, options);
}

void PictureImport::keepScaled(ScaledPicture picture) {
    // Worked out before the move below, which empties the picture's contents.
    const std::size_t slot = slotOf(placedWith(picture));
    scaled_.at(slot) = std::make_unique<ScaledPicture>(std::move(picture));
}

// The reference stays valid until the same slot is filled again, by another call or by keepScaled.
// A picture refused with an error is kept like any other, so asking again does not decode it
// again; only a cancelled one is retried.
const ScaledPicture& PictureImport::scaled(const ImportOptions& options,
                                           const std::atomic<bool>* stop) {
    auto& slot = scaled_.at(slotOf(options));
    // A crop is not kept among the fits: it is scaled each time it is asked for.
    if (!slot || slot->cancelled || slot->crop.width > 0 || options.crop.width > 0 ||
        !placedAs(*slot, options)) {
        slot = std::make_unique<ScaledPicture>(kept_->scaled(options, stop));
    }
    return *slot;
}

// The slots are left alone, so references handed out by scaled stay valid.
void PictureImport::releaseCopies() {
    kept_->release();
}

const ScaledPicture& PictureImport::scaled(Fit fit, const std::atomic<bool>* stop) {
    return scaled(fitOnly(fit), stop);
}

}  // namespace tamrilo
