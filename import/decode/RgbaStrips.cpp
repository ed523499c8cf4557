/*
 * Scales a picture that arrives as strips of RGBA rows. begin builds a ScaledPicture and a RowSink
 * that writes into it, rows turns the needed points of each wanted row grey and adds them, and
 * finish moves the picture out and leaves nothing behind for the next begin.
 */
#include "import/decode/RgbaStrips.h"

#include <vector>

#include "import/decode/Decoder.h"

namespace tamrilo {

RgbaStrips::RgbaStrips() = default;
RgbaStrips::~RgbaStrips() = default;

bool RgbaStrips::begin(const std::string& format, std::uint32_t width, std::uint32_t height,
                       std::uint32_t decodedWidth, std::uint32_t decodedHeight,
                       const ImportOptions& options) {
    // The old sink holds a reference to the old picture, so it goes first.
    sink_.reset();
    picture_ = std::make_unique<ScaledPicture>();
    picture_->format = format;
    takePlacing(*picture_, options);
    width_ = decodedWidth != 0 ? decodedWidth : width;
    height_ = decodedHeight != 0 ? decodedHeight : height;
    sink_ = std::make_unique<RowSink>(*picture_, options.fit, chosenOrientation(options));
    // After a refusal the picture and the sink stay, so that finish can return the reason; rows
    // ignores what still arrives.
    if (!sink_->start(width, height, width_, height_)) {
        return false;
    }
    if (width_ != width || height_ != height) {
        picture_->decodedWidth = width_;
        picture_->decodedHeight = height_;
    }
    return true;
}

void RgbaStrips::rows(const std::uint8_t* rgba, std::uint32_t firstRow, std::uint32_t count) {
    if (sink_ == nullptr || !sink_->started()) {
        return;
    }
    std::vector<Shade> row(width_);
    for (std::uint32_t k = 0; k < count && firstRow + k < height_; ++k) {
        if (sink_->skipsRow(firstRow + k)) {
            continue;
        }
        const auto [first, end] = sink_->neededPoints();
        // k counts rows within the strip: with width_ 100, k 2 and first 10 the points start at
        // byte 4 * 210 = 840.
        toGrey(rgba + std::size_t{4} * (std::size_t{width_} * k + first), end - first, 4,
               row.data());
        sink_->addRow(firstRow + k, row.data(), end - first, first);
    }
}

ScaledPicture RgbaStrips::finish() {
    if (picture_ == nullptr) {
        ScaledPicture none;
        none.error = "Es wird gerade kein Bild eingelesen.";
        return none;
    }
    sink_->finish();
    sink_.reset();
    ScaledPicture out = std::move(*picture_);
    picture_.reset();
    return out;
}

}  // namespace tamrilo
