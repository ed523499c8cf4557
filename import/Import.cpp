// The import's entry points: which decoder takes a file, and the limits every picture meets.
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "image/PcxFile.h"
#include "import/Decoder.h"
#include "import/FitArea.h"
#include "import/Formats.h"

namespace tamrilo {

std::string withPoints(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int pos = static_cast<int>(digits.size()) - 3; pos > 0; pos -= 3) {
        digits.insert(static_cast<std::size_t>(pos), ".");
    }
    return digits;
}

bool RowSink::start(std::uint32_t width, std::uint32_t height, std::uint32_t decodedWidth,
                    std::uint32_t decodedHeight) {
    picture_.sourceWidth = stored_.transpose ? height : width;
    picture_.sourceHeight = stored_.transpose ? width : height;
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
    const std::uint32_t seenWidth = turn.transpose ? height : width;
    const std::uint32_t seenHeight = turn.transpose ? width : height;
    Fitting fitting = fitPart(seenWidth, seenHeight, fit_, picture_.areaWidth, picture_.crop);
    if (fitting.outside) {
        const Crop& c = picture_.crop;
        picture_.error = "Der Ausschnitt " + std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                         std::to_string(c.width) + "×" + std::to_string(c.height) +
                         " liegt nicht im Bild (" + std::to_string(seenWidth) + " × " +
                         std::to_string(seenHeight) + " Punkte).";
        return false;
    }
    picture_.fittedWidth = fitting.areaWidth;
    picture_.crop = fitting.part;
    moveAndZoom(fitting, fit_, picture_.zoom, picture_.shiftX, picture_.shiftY);
    // A crop counts in the picture's points; a decoder that reduces it delivers fewer.
    const auto reduce = [](Placement& p, std::uint32_t seen, std::uint32_t decoded) {
        if (p.span > 0 && decoded != seen) {
            p.first = p.first * decoded / seen;
            p.span = std::max<std::int64_t>(1, (p.span * decoded + seen / 2) / seen);
        }
    };
    reduce(fitting.columns, seenWidth, turn.transpose ? dh : dw);
    reduce(fitting.rows, seenHeight, turn.transpose ? dw : dh);
    scaler_ = std::make_unique<AreaScaler>(dw, dh, fitting.columns, fitting.rows, turn);
    const auto cells = [](Placement p, int screen) {
        const std::int64_t first = std::max<std::int64_t>(p.offset, 0);
        const std::int64_t end = std::min<std::int64_t>(p.offset + p.size, screen);
        return std::pair<int, int>(static_cast<int>(first), static_cast<int>(end - first));
    };
    std::tie(picture_.area.left, picture_.area.width) = cells(fitting.columns, fitting.areaWidth);
    std::tie(picture_.area.top, picture_.area.height) = cells(fitting.rows, kHeight);
    return true;
}

std::pair<std::int64_t, std::int64_t> RowSink::pointsNeeded(std::uint32_t width,
                                                            std::uint32_t height) const {
    const Orientation turn = stored_.then(turn_);
    const std::uint32_t seenWidth = turn.transpose ? height : width;
    const std::uint32_t seenHeight = turn.transpose ? width : height;
    Fitting fitting = fitPart(seenWidth, seenHeight, fit_, picture_.areaWidth, picture_.crop);
    moveAndZoom(fitting, fit_, picture_.zoom, picture_.shiftX, picture_.shiftY);
    // A crop is enlarged to the size the fit gives it: the whole picture at that scale.
    const auto whole = [](const Placement& p, std::uint32_t seen) {
        return p.span > 0 ? (p.size * seen + p.span - 1) / p.span : p.size;
    };
    const std::int64_t across = whole(fitting.columns, seenWidth);
    const std::int64_t down = whole(fitting.rows, seenHeight);
    return turn.transpose ? std::pair(down, across) : std::pair(across, down);
}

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

void RowSink::warn(const std::string& text) {
    if (std::find(picture_.warnings.begin(), picture_.warnings.end(), text) ==
        picture_.warnings.end()) {
        picture_.warnings.push_back(text);
    }
}

void RowSink::refuse(const std::string& reason) {
    if (picture_.error.empty()) {
        picture_.error = picture_.format + "-Bild wird nicht gelesen: " + reason;
    }
    failed_ = true;
}

void RowSink::finish() {
    if (stopped()) {
        picture_.cancelled = true;
        picture_.error = "Abgebrochen.";
        picture_.warnings.clear();
    }
    if (scaler_ != nullptr && picture_.error.empty()) {
        scaler_->finish(picture_.grey, picture_.light);
    } else {
        picture_.grey.fill(255.0f);
        picture_.light.fill(255.0f);
    }
}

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
    options.areaWidth = kWidth;
    return options;
}

}  // namespace

ScaledPicture scalePictureBytes(std::span<const std::uint8_t> data, const ImportOptions& options,
                                const std::atomic<bool>* stop) {
    ScaledPicture picture = blankPicture(options);
    const Fit fit = options.fit;
    const std::optional<Format> format = detectFormat(data);
    if (!format) {
        picture.error = "Das Bild hat kein bekanntes Format (" + readKindsText() + ").";
        return picture;
    }
    picture.format = formatName(*format);
    RowSink sink(picture, fit, chosenOrientation(options), stop);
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
    if (picture.error.empty() && !sink.started()) {
        picture.error = picture.format + "-Bild kann nicht dekodiert werden: keine Bilddaten";
    }
    sink.finish();
    return picture;
}

ScaledPicture scalePictureBytes(std::span<const std::uint8_t> data, Fit fit,
                                const std::atomic<bool>* stop) {
    return scalePictureBytes(data, fitOnly(fit), stop);
}

ScaledPicture scalePictureFile(const std::string& path, const ImportOptions& options,
                               const std::atomic<bool>* stop) {
    const FileBytes file = readPictureFile(
        path, [](std::span<const std::uint8_t>) { return true; }, kMaxImportBytes);
    if (!file.ok()) {
        ScaledPicture picture = blankPicture(options);
        picture.error = "Datei kann nicht gelesen werden: " + file.failure->text;
        return picture;
    }
    return scalePictureBytes(file.bytes, options, stop);
}

ScaledPicture scalePictureFile(const std::string& path, Fit fit, const std::atomic<bool>* stop) {
    return scalePictureFile(path, fitOnly(fit), stop);
}

ScaledPicture scaleRgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                        std::uint32_t height, const std::string& format, Fit fit,
                        const std::atomic<bool>* stop) {
    return scaleRgba(rgba, width, height, format, fitOnly(fit), stop);
}

ScaledPicture scaleRgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                        std::uint32_t height, const std::string& format,
                        const ImportOptions& options, const std::atomic<bool>* stop) {
    ScaledPicture picture = blankPicture(options);
    picture.format = format;
    RowSink sink(picture, options.fit, chosenOrientation(options), stop);
    if (sink.start(width, height)) {
        if (rgba.size() / 4 / width < height) {
            picture.error = format + "-Bild: zu wenige Punktdaten für " + std::to_string(width) +
                            " × " + std::to_string(height) + " Punkte.";
        } else {
            std::vector<Shade> row(width);
            for (std::uint32_t y = 0; y < height && !sink.stopped(); ++y) {
                toGrey(rgba.data() + std::size_t{4} * width * y, width, 4, row.data());
                sink.addRow(y, row.data(), width);
            }
        }
    }
    sink.finish();
    return picture;
}

std::string sizeRefusal(const std::string& format, std::uint32_t width, std::uint32_t height) {
    ScaledPicture picture;
    picture.format = format;
    RowSink sink(picture, Fit::Contain);
    const bool jpeg = format == "JPEG";
    sink.start(width, height, jpeg ? (width + 7) / 8 : 0, jpeg ? (height + 7) / 8 : 0);
    return picture.error;
}

PictureImport::PictureImport(std::string name, std::vector<std::uint8_t> file)
    : name_(std::move(name)),
      bytes_(std::make_shared<const std::vector<std::uint8_t>>(std::move(file))) {}

PictureImport::PictureImport(std::string name,
                             std::shared_ptr<const std::vector<std::uint8_t>> file)
    : name_(std::move(name)), bytes_(std::move(file)) {}

PictureImport::PictureImport(std::string name, std::vector<std::uint8_t> rgba, std::uint32_t width,
                             std::uint32_t height, std::string format)
    : name_(std::move(name)),
      bytes_(std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba))),
      width_(width),
      height_(height),
      rgbaFormat_(std::move(format)) {}

std::size_t PictureImport::slotOf(const ImportOptions& options) {
    const std::size_t turn = static_cast<std::size_t>(options.rotation) * 4 +
                             (options.flipHorizontal ? 2 : 0) + (options.flipVertical ? 1 : 0);
    const std::size_t area = options.areaWidth >= kWidth ? 64 : 0;
    return area + static_cast<std::size_t>(options.fit) * 16 + turn;
}

bool PictureImport::hasScaled(const ImportOptions& options) const {
    const auto& slot = scaled_.at(slotOf(options));
    return slot != nullptr && placedAs(*slot, options);
}

void PictureImport::keepScaled(ScaledPicture picture) {
    ImportOptions options;
    options.fit = picture.fit;
    options.rotation = picture.rotation;
    options.flipHorizontal = picture.flipHorizontal;
    options.flipVertical = picture.flipVertical;
    options.areaWidth = picture.areaWidth;
    options.zoom = picture.zoom;
    options.shiftX = picture.shiftX;
    options.shiftY = picture.shiftY;
    scaled_.at(slotOf(options)) = std::make_unique<ScaledPicture>(std::move(picture));
}

const ScaledPicture& PictureImport::scaled(const ImportOptions& options,
                                           const std::atomic<bool>* stop) {
    auto& slot = scaled_.at(slotOf(options));
    // A crop is not kept among the fits: it is scaled each time it is asked for.
    if (!slot || slot->cancelled || slot->crop.width > 0 || options.crop.width > 0 ||
        !placedAs(*slot, options)) {
        slot = std::make_unique<ScaledPicture>(
            rgbaFormat_.empty() ? scalePictureBytes(*bytes_, options, stop)
                                : scaleRgba(*bytes_, width_, height_, rgbaFormat_, options, stop));
    }
    return *slot;
}

const ScaledPicture& PictureImport::scaled(Fit fit, const std::atomic<bool>* stop) {
    return scaled(fitOnly(fit), stop);
}

}  // namespace tamrilo
