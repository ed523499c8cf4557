// A browser's points handed over in strips of rows: the same scaling as the whole picture at
// once, and a picture the browser decoded reduced placed and reported as the picture itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "E500Sizes.h"
#include "import/Import.h"
#include "import/decode/RgbaStrips.h"

namespace tamrilo {
namespace {

// A picture of every kind of point: colours, greys and a column of transparency.
std::vector<std::uint8_t> picture(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            out.push_back(static_cast<std::uint8_t>((x * 37 + y * 11) % 256));
            out.push_back(static_cast<std::uint8_t>((x * x + y * 3) % 256));
            out.push_back(static_cast<std::uint8_t>((x + y * y) % 256));
            out.push_back(x % 17 == 3 ? 0 : static_cast<std::uint8_t>(255 - (y % 64)));
        }
    }
    return out;
}

// The picture n times enlarged, each point repeated n × n times.
std::vector<std::uint8_t> enlarged(const std::vector<std::uint8_t>& rgba, std::uint32_t w,
                                   std::uint32_t h, std::uint32_t n) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = 0; y < h * n; ++y) {
        for (std::uint32_t x = 0; x < w * n; ++x) {
            const std::uint8_t* p = &rgba[(std::size_t{y / n} * w + x / n) * 4];
            out.insert(out.end(), p, p + 4);
        }
    }
    return out;
}

ScaledPicture inStrips(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                       std::uint32_t height, std::uint32_t decodedWidth,
                       std::uint32_t decodedHeight, const ImportOptions& options,
                       std::uint32_t stripRows) {
    RgbaStrips strips;
    EXPECT_TRUE(strips.begin("PNG", width, height, decodedWidth, decodedHeight, options));
    for (std::uint32_t y = 0; y < decodedHeight; y += stripRows) {
        strips.rows(rgba.data() + std::size_t{4} * decodedWidth * y, y,
                    std::min(stripRows, decodedHeight - y));
    }
    return strips.finish();
}

double largestDifference(const ScaledPicture& a, const ScaledPicture& b) {
    double most = 0.0;
    for (std::size_t n = 0; n < a.grey.size(); ++n) {
        most = std::max({most, std::abs(double{a.grey[n]} - b.grey[n]),
                         std::abs(double{a.light[n]} - b.light[n])});
    }
    return most;
}

ImportOptions choice(Fit fit, Rotation rotation = Rotation::None, bool flipH = false,
                     bool flipV = false) {
    ImportOptions options;
    options.fit = fit;
    options.rotation = rotation;
    options.flipHorizontal = flipH;
    options.flipVertical = flipV;
    options.areaWidth = kWidth;
    return options;
}

const ImportOptions kChoices[] = {
    choice(Fit::Contain),
    choice(Fit::Cover, Rotation::Right),
    choice(Fit::Stretch, Rotation::Half, true),
    choice(Fit::None, Rotation::Left, false, true),
    choice(Fit::None),
};

TEST(RgbaStrips, GiveTheWholePicturesScalingWhateverTheStripsHeight) {
    const std::uint32_t w = 300, h = 70;
    const std::vector<std::uint8_t> rgba = picture(w, h);
    for (const ImportOptions& options : kChoices) {
        const ScaledPicture whole = scaleRgba(rgba, w, h, "PNG", options);
        for (const std::uint32_t rows : {1u, 7u, 256u}) {
            SCOPED_TRACE(std::string(choiceOf(kFits, options.fit).word) + ", strips of " +
                         std::to_string(rows));
            const ScaledPicture strips = inStrips(rgba, w, h, w, h, options, rows);
            ASSERT_TRUE(strips.ok());
            EXPECT_EQ(strips.grey, whole.grey);
            EXPECT_EQ(strips.light, whole.light);
            EXPECT_EQ(importReport(strips, {}), importReport(whole, {}));
            EXPECT_EQ(strips.decodedWidth, 0u);
        }
    }
}

// Decoded at a quarter of its size, a picture of exact 4 × 4 blocks is scaled (and for
// "Unverändert" cut) as the whole one is: the fits place it by its own size.
TEST(RgbaStrips, APictureDecodedReducedIsPlacedAsTheWholeOne) {
    const std::uint32_t w = 150, h = 30, n = 4;
    const std::vector<std::uint8_t> reduced = picture(w, h);
    const std::vector<std::uint8_t> whole = enlarged(reduced, w, h, n);
    for (const ImportOptions& options : kChoices) {
        SCOPED_TRACE(choiceOf(kFits, options.fit).word);
        const ScaledPicture full = scaleRgba(whole, w * n, h * n, "PNG", options);
        const ScaledPicture strips = inStrips(reduced, w * n, h * n, w, h, options, 8);
        ASSERT_TRUE(strips.ok());
        EXPECT_LT(largestDifference(strips, full), 0.01);
        EXPECT_EQ(strips.area.left, full.area.left);
        EXPECT_EQ(strips.area.width, full.area.width);
        EXPECT_EQ(strips.area.top, full.area.top);
        EXPECT_EQ(strips.area.height, full.area.height);
        // The report names the picture's own size, then how it was read.
        const std::string report = importReport(strips, options);
        EXPECT_EQ(report.rfind("PNG 600×120 (verkleinert gelesen, 150×30) → 240×32", 0), 0u)
            << report;
        EXPECT_EQ(importReport(full, options).find("verkleinert"), std::string::npos);
    }
}

TEST(RgbaStrips, RefuseWhatTheImportRefusesWithItsWords) {
    for (const auto& [w, h] :
         {std::pair{40000u, 30000u}, std::pair{1000001u, 1u}, std::pair{0u, 10u}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        RgbaStrips strips;
        EXPECT_FALSE(strips.begin("WebP", w, h, 100, 10, {}));
        const ScaledPicture refused = strips.finish();
        EXPECT_FALSE(refused.ok());
        EXPECT_EQ(refused.error, scaleRgba({}, w, h, "WebP", Fit::Contain).error);
    }
}

// A picture the page scales elsewhere, kept in the import for its fit and turn: the load takes
// it from there.
TEST(RgbaStrips, ScalingsKeptInThePictureImportAreTheOnesLoaded) {
    const std::uint32_t w = 64, h = 48;
    const std::vector<std::uint8_t> rgba = picture(w, h);
    PictureImport fed("bild.png", {}, w, h, "PNG");
    const ImportOptions turned = choice(Fit::Cover, Rotation::Right, true);
    EXPECT_FALSE(fed.hasScaled(turned));
    fed.keepScaled(inStrips(rgba, w, h, w, h, turned, 5));
    EXPECT_TRUE(fed.hasScaled(turned));
    EXPECT_FALSE(fed.hasScaled(choice(Fit::Cover)));
    EXPECT_EQ(fed.scaled(turned).grey, scaleRgba(rgba, w, h, "PNG", turned).grey);
}

}  // namespace
}  // namespace tamrilo
