// An imported picture lands in the columns the form converts, a whole-screen picture is taken
// point for point, another form fits the loaded picture anew, and inverting spares the margins.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PcxBuilder.h"
#include "import/render/FitArea.h"
#include "load/Load.h"

namespace tamrilo {
namespace {

// A binary PGM whose points come from shade(x, y).
test::Bytes pgm(int w, int h, const std::function<std::uint8_t(int, int)>& shade) {
    const std::string head = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    test::Bytes out(head.begin(), head.end());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            out.push_back(shade(x, y));
        }
    }
    return out;
}

// Dark everywhere but a light frame one tenth wide, so that the picture's edges are seen.
std::uint8_t framed(int x, int y, int w, int h) {
    return x < w / 10 || y < h / 10 || x >= w - w / 10 || y >= h - h / 10 ? 255 : 0;
}

OutputForm fullWidth() {
    OutputForm form;
    form.fullWidth = true;
    return form;
}

// The columns that hold a dark point, as {first, last}; {-1, -1} for none.
std::pair<int, int> inkColumns(const ImageStore& store) {
    std::pair<int, int> span{-1, -1};
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            if (store.DPunkt[x][y]) {
                span.first = span.first < 0 ? x : span.first;
                span.second = x;
            }
        }
    }
    return span;
}

TEST(FitArea, EachFitLandsInTheColumnsTheFormConverts) {
    struct Size {
        int w;
        int h;
    };
    const Size sizes[] = {{640, 480}, {480, 640}, {1000, 1000}, {1920, 1080}, {3000, 100}};
    for (const Size s : sizes) {
        const test::Bytes file =
            pgm(s.w, s.h, [&](int x, int y) { return framed(x, y, s.w, s.h); });
        for (const auto& fit : kFits) {
            for (const OutputForm& form : {OutputForm{}, fullWidth()}) {
                const int columns = form.fullWidth ? kWidth : kSixteenLineColumns;
                SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " +
                             std::string(fit.word) + " " + std::to_string(columns));
                ImportOptions options;
                options.fit = fit.value;
                options.dither = Dither::Threshold;
                const LoadResult r = loadBytes(file, options, ImageStore{}, form);
                ASSERT_TRUE(r.ok());
                const auto [first, last] = inkColumns(r.picture);
                ASSERT_GE(first, 0) << "nothing drawn";
                EXPECT_LT(last, columns);
                EXPECT_NE(r.report->find("→ " + std::to_string(columns) + "×32"), std::string::npos)
                    << *r.report;
                if (fit.value == Fit::Stretch) {
                    // The light frame at both ends of the area, the dark inside next to it.
                    EXPECT_NEAR(last, columns - 1 - columns / 10, 1);
                }
            }
        }
    }
    // The sixteen lines draw what lies in their columns.
    const test::Bytes photo = pgm(640, 480, [](int x, int y) { return framed(x, y, 640, 480); });
    const LoadResult r = loadBytes(photo, ImportOptions{}, ImageStore{}, OutputForm{});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r.report, "PGM 640×480 → 97×32, Floyd-Steinberg gleichmäßig");
    int nonZero = 0;
    for (const std::string& line : r.lines) {
        std::string values = line.substr(line.rfind("GPRINT") + 7);
        for (std::size_t at = 0; at < values.size(); at = values.find(';', at) + 1) {
            nonZero += values.compare(at, 2, "0;") != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(nonZero, 100);
}

TEST(FitArea, AWholeScreenPictureIsTakenPointForPointInEveryFitAndForm) {
    const auto shade = [](int x, int y) -> std::uint8_t {
        return test::patternDark(x, y) ? 0 : 255;
    };
    const test::Bytes file = pgm(kWidth, kHeight, shade);
    for (const auto& fit : kFits) {
        for (const OutputForm& form : {OutputForm{}, fullWidth()}) {
            SCOPED_TRACE(std::string(fit.word) + (form.fullWidth ? " full width" : ""));
            ImportOptions options;
            options.fit = fit.value;
            const LoadResult r = loadBytes(file, options, ImageStore{}, form);
            ASSERT_TRUE(r.ok());
            int wrong = 0;
            for (int x = 0; x < kWidth; ++x) {
                for (int y = 0; y < kHeight; ++y) {
                    wrong += r.picture.DPunkt[x][y] != test::patternDark(x, y) ? 1 : 0;
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(r.report->rfind("PGM 240×32 → 240×32", 0), 0u) << *r.report;
        }
    }
}

TEST(FitArea, AnotherFormFitsTheLoadedPictureAnew) {
    const test::Bytes file = pgm(640, 480, [](int x, int y) { return framed(x, y, 640, 480); });
    ImportOptions options;
    options.fit = Fit::Cover;
    auto source = std::make_shared<PictureImport>("photo.pgm", file);
    const LoadResult sixteen = loadImported(source, options, ImageStore{}, OutputForm{});
    ASSERT_TRUE(sixteen.ok());
    const LoadResult wide = inForm(sixteen, fullWidth());
    const LoadResult freshWide = loadBytes(file, options, ImageStore{}, fullWidth());
    EXPECT_EQ(wide.text(), freshWide.text());
    EXPECT_EQ(inkColumns(wide.picture), inkColumns(freshWide.picture));
    EXPECT_EQ(inForm(wide, OutputForm{}).text(),
              loadBytes(file, options, ImageStore{}, OutputForm{}).text());
}

TEST(FitArea, InvertingTurnsThePictureButNotItsMargins) {
    // A grey square: contained, it leaves light margins left and right.
    const test::Bytes file = pgm(64, 64, [](int, int) { return 0; });
    ImportOptions options;
    options.dither = Dither::Threshold;
    options.invert = true;
    for (const OutputForm& form : {OutputForm{}, fullWidth()}) {
        const LoadResult r = loadBytes(file, options, ImageStore{}, form);
        ASSERT_TRUE(r.ok());
        const int columns = form.fullWidth ? kWidth : kSixteenLineColumns;
        // The black square turned white, and the light margins stay light.
        EXPECT_EQ(inkColumns(r.picture), std::make_pair(-1, -1)) << columns;
    }
    // A light picture turns dark, only where it lies.
    const test::Bytes light = pgm(64, 64, [](int, int) { return 255; });
    const LoadResult r = loadBytes(light, options, ImageStore{}, OutputForm{});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(inkColumns(r.picture), std::make_pair(32, 63));
}

TEST(FitArea, MovingAndEnlargingPlaceThePictureByWholePoints) {
    const test::Bytes square = pgm(64, 64, [](int, int) { return 0; });
    struct Case {
        Fit fit;
        int zoom;
        int dx;
        std::pair<int, int> ink;
    };
    const Case cases[] = {
        {Fit::Contain, 100, 0, {32, 63}},  // 32 x 32 in the middle of columns 0 to 96
        {Fit::Contain, 100, 5, {37, 68}},
        {Fit::Contain, 100, -40, {0, 23}},  // cut at the area's edge
        {Fit::Contain, 200, 0, {16, 79}},   // 64 wide about the same middle
        {Fit::None, 100, 3, {19, 82}},
        {Fit::Stretch, 300, 9, {0, 96}},  // a stretched picture fills the area still
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " " + std::to_string(c.dx));
        ImportOptions options;
        options.fit = c.fit;
        options.dither = Dither::Threshold;
        options.zoom = c.zoom;
        options.shiftX = c.dx;
        const LoadResult r = loadBytes(square, options, ImageStore{}, OutputForm{});
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(inkColumns(r.picture), c.ink);
    }
}

// Where what stays in the area of a moved or enlarged picture is a crop of whole points, it
// gives that crop's lines, and the report names it as the crop.
TEST(FitArea, AMovedOrEnlargedPictureIsTheCropItShows) {
    const auto noise = [](int x, int y) -> std::uint8_t {
        return static_cast<std::uint8_t>((x * 7919 + y * 104729) * 2654435761u >> 24);
    };
    struct Case {
        int w, h;
        Fit fit;
        int zoom, dx, dy;
        bool full;
        Crop shown;
    };
    const Case cases[] = {
        // Four points a cell, two when enlarged twice: 194 x 64 points left, moved 8, -3.
        {388, 128, Fit::Cover, 200, 8, -3, false, {80, 38, 194, 64}},
        {300, 100, Fit::None, 100, 5, 2, false, {97, 32, 97, 32}},
        {300, 100, Fit::None, 100, 5, 2, true, {25, 32, 240, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " " + std::to_string(c.zoom));
        const test::Bytes file = pgm(c.w, c.h, noise);
        ImportOptions moved;
        moved.fit = c.fit;
        moved.zoom = c.zoom;
        moved.shiftX = c.dx;
        moved.shiftY = c.dy;
        ImportOptions cropped;
        cropped.fit = c.fit;
        cropped.crop = c.shown;
        const OutputForm form = c.full ? fullWidth() : OutputForm{};
        const LoadResult r = loadBytes(file, moved, ImageStore{}, form);
        const LoadResult expected = loadBytes(file, cropped, ImageStore{}, form);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.lines, expected.lines);
        EXPECT_EQ(r.report, expected.report);
    }
    // Moved within its margins, the whole picture stays: no crop is named.
    ImportOptions inMargin;
    inMargin.shiftX = 10;
    const LoadResult r = loadBytes(pgm(640, 480, noise), inMargin, ImageStore{}, OutputForm{});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.report->find("Ausschnitt"), std::string::npos) << *r.report;
}

TEST(FitArea, ACropGivesWhatTheCroppedPictureGives) {
    // Noise, so that any point out of place shows.
    const auto noise = [](int x, int y) -> std::uint8_t {
        return static_cast<std::uint8_t>((x * 7919 + y * 104729) * 2654435761u >> 24);
    };
    const int w = 640;
    const int h = 480;
    const test::Bytes file = pgm(w, h, noise);
    struct Case {
        Crop crop;
        Rotation rotation;
        Fit fit;
    };
    const Case cases[] = {
        {{120, 40, 400, 300}, Rotation::None, Fit::Contain},
        {{0, 0, 97, 32}, Rotation::None, Fit::None},
        {{500, 400, 500, 500}, Rotation::None, Fit::Cover},  // cut at the picture's edge
        {{10, 300, 200, 100}, Rotation::Right, Fit::Stretch},
        {{33, 17, 240, 32}, Rotation::Half, Fit::Contain},  // a whole screen: point for point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.crop.x) + "," + std::to_string(c.crop.y));
        // The turned picture, cut by hand.
        const bool quarter = c.rotation == Rotation::Right;
        const int tw = quarter ? h : w;
        const int th = quarter ? w : h;
        const int cw = std::min(c.crop.width, tw - c.crop.x);
        const int ch = std::min(c.crop.height, th - c.crop.y);
        const test::Bytes cut = pgm(cw, ch, [&](int x, int y) {
            const int tx = c.crop.x + x;
            const int ty = c.crop.y + y;
            switch (c.rotation) {
                case Rotation::Right:
                    return noise(ty, h - 1 - tx);
                case Rotation::Half:
                    return noise(w - 1 - tx, h - 1 - ty);
                default:
                    return noise(tx, ty);
            }
        });
        for (const OutputForm& form : {OutputForm{}, fullWidth()}) {
            ImportOptions cropped;
            cropped.fit = c.fit;
            cropped.rotation = c.rotation;
            cropped.crop = c.crop;
            ImportOptions plain;
            plain.fit = c.fit;
            const LoadResult r = loadBytes(file, cropped, ImageStore{}, form);
            const LoadResult expected = loadBytes(cut, plain, ImageStore{}, form);
            ASSERT_TRUE(r.ok()) << r.failure->text;
            EXPECT_EQ(r.lines, expected.lines);
            EXPECT_NE(r.report->find("Ausschnitt " + std::to_string(c.crop.x) + "," +
                                     std::to_string(c.crop.y) + " " + std::to_string(cw) + "×" +
                                     std::to_string(ch)),
                      std::string::npos)
                << *r.report;
        }
    }
    ImportOptions outside;
    outside.crop = {640, 0, 10, 10};
    const LoadResult r = loadBytes(file, outside, ImageStore{}, OutputForm{});
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.failure->text.find("liegt nicht im Bild (640 × 480 Punkte)"), std::string::npos)
        << r.failure->text;
}

}  // namespace
}  // namespace tamrilo
