// Feeds arbitrary bytes through the import: format detection, every decoder, the scaler and
// the renderings, and checks what must hold for any input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FuzzCheck.h"
#include "import/Import.h"

namespace {

using namespace tamrilo;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The choices come from the size, so that every seed keeps its meaning.
    const auto fit = static_cast<Fit>(size % 4);
    const auto dither = static_cast<Dither>(size / 4 % 4);
    const ScaledPicture picture = scalePictureBytes({data, size}, fit);

    CHECK(picture.fit == fit);
    if (picture.ok()) {
        CHECK(!picture.format.empty());
        CHECK(picture.sourceWidth > 0 && picture.sourceHeight > 0);
        // A JPEG is decoded reduced, so its own size may be larger.
        CHECK(std::uint64_t{picture.sourceWidth} * picture.sourceHeight <=
              (picture.format == "JPEG" ? kMaxJpegPoints : kMaxImportPoints));
        CHECK(!picture.cancelled);
    } else {
        CHECK(picture.error.size() > 10);
    }
    for (float v : picture.grey) {
        CHECK(v >= 0.0f && v <= 255.0f);
    }

    auto store = std::make_unique<ImageStore>();
    store->B[kPictureBytes] = 0x5A;
    renderOneBit(picture, {fit, dither, static_cast<int>(size % 256), (size & 16) != 0}, *store);
    CHECK(store->B[kPictureBytes] == 0x5A);
    fuzz::checkPointsAgreeWithB(*store);
    if (picture.ok()) {
        CHECK(importReport(picture, {fit, dither, 128, false}).find("→ 240×32") !=
              std::string::npos);
    }
    return 0;
}
