// Feeds arbitrary bytes through the import: format detection, every decoder, the scaler and
// the renderings, and checks what must hold for any input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzCheck.h"
#include "import/Import.h"
#include "import/render/FitArea.h"

namespace {

using namespace tamrilo;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The choices come from the size, so that every seed keeps its meaning.
    ImportOptions options;
    options.fit = static_cast<Fit>(size % 4);
    options.dither = static_cast<Dither>(size / 4 % 4);
    options.threshold = static_cast<int>(size % 256);
    options.invert = (size & 16) != 0;
    options.rotation = static_cast<Rotation>(size / 32 % 4);
    options.flipHorizontal = (size & 128) != 0;
    options.flipVertical = (size & 256) != 0;
    options.machine = (size & 1024) != 0 ? MachineId::PcG850V : MachineId::PcE500;
    const Machine& screen = machineOf(options.machine);
    options.areaWidth = (size & 512) != 0 ? screen.width : screen.defaultColumns();
    const ScaledPicture picture = scalePictureBytes({data, size}, options);

    CHECK(picture.fit == options.fit);
    CHECK(picture.rotation == options.rotation);
    if (picture.ok()) {
        CHECK(!picture.format.empty());
        CHECK(picture.sourceWidth > 0 && picture.sourceHeight > 0);
        // A JPEG is decoded reduced, so its own size may be larger.
        CHECK(std::uint64_t{picture.sourceWidth} * picture.sourceHeight <=
              (picture.format == "JPEG" ? kMaxJpegPoints : kMaxImportPoints));
        CHECK(!picture.cancelled);
        const ScreenArea& a = picture.area;
        CHECK(a.left >= 0 && a.top >= 0 && a.width >= 0 && a.height >= 0);
        CHECK(a.left + a.width <= picture.fittedWidth && a.top + a.height <= screen.height);
        CHECK(picture.areaWidth == options.areaWidth);
        CHECK(picture.fittedWidth == std::min(options.areaWidth, screen.width) ||
              picture.fittedWidth == screen.width);
        // What a moved and enlarged placing names as its crop lies within the picture.
        Placing placing = placingOf(picture);
        placing.zoom = 100 + static_cast<int>(size % 701);
        placing.shiftX = static_cast<int>(size % 61) - 30;
        placing.shiftY = static_cast<int>(size % 13) - 6;
        const Crop shown =
            shownPart(picture.sourceWidth, picture.sourceHeight, picture.fit, placing);
        CHECK(shown.width == 0 ||
              (shown.x >= 0 && shown.y >= 0 && shown.width > 0 && shown.height > 0 &&
               std::uint64_t{static_cast<std::uint32_t>(shown.x + shown.width)} <=
                   picture.sourceWidth &&
               std::uint64_t{static_cast<std::uint32_t>(shown.y + shown.height)} <=
                   picture.sourceHeight));
    } else {
        CHECK(picture.error.size() > 10);
    }
    for (std::size_t n = 0; n < picture.grey.size(); ++n) {
        CHECK(picture.grey[n] >= 0.0f && picture.grey[n] <= 255.0f);
        CHECK(picture.light[n] >= 0.0f && picture.light[n] <= 255.0f);
    }

    // Kept for refits, the picture scales as a single load does, after another fit too.
    PictureImport kept("fuzz", std::vector<std::uint8_t>(data, data + size));
    ImportOptions other = options;
    other.fit = static_cast<Fit>((size + 1) % 4);
    kept.scaled(other);
    const ScaledPicture& again = kept.scaled(options);
    CHECK(again.error == picture.error && again.warnings == picture.warnings);
    CHECK(again.grey == picture.grey && again.light == picture.light);

    auto store = std::make_unique<ImageStore>();
    store->B[screen.pictureBytes()] = 0x5A;
    for (Tone tone : {Tone::Linear, Tone::Srgb}) {
        options.tone = tone;
        renderOneBit(picture, options, *store);
        CHECK(store->B[screen.pictureBytes()] == 0x5A);
        CHECK(store->machine == options.machine);
        fuzz::checkPointsAgreeWithB(*store);
    }
    // The renderings added after the seeds were chosen; the slow one on every eighth input.
    for (Dither dither : {Dither::EvenDiffusion, Dither::Optimized}) {
        if (dither == Dither::Optimized && size % 8 != 0) {
            continue;
        }
        ImportOptions other = options;
        other.dither = dither;
        renderOneBit(picture, other, *store);
        CHECK(store->B[screen.pictureBytes()] == 0x5A);
        fuzz::checkPointsAgreeWithB(*store);
    }
    options.brightness = static_cast<int>(size % 201) - 100;
    options.contrast = static_cast<int>(size / 3 % 201) - 100;
    options.autoLevels = (size & 8) != 0;
    for (float v : toneValues(picture, options)) {
        CHECK(v >= 0.0f && v <= 255.0f);
    }
    renderOneBit(picture, options, *store);
    fuzz::checkPointsAgreeWithB(*store);
    if (picture.ok()) {
        CHECK(importReport(picture, options)
                  .find("→ " + std::to_string(picture.fittedWidth) + "×" +
                        std::to_string(screen.height)) != std::string::npos);
    }
    return 0;
}
