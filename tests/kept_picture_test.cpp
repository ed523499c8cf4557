// A picture decoded once and kept: every fit, turn and form tried one after another gives the
// lines a fresh load gives, and the reduced copy scales as the stored points do.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PcxBuilder.h"
#include "Process.h"
#include "import/KeptPicture.h"
#include "load/Load.h"

namespace tamrilo {
namespace {

// A binary PPM of smooth hues with grain: every point differs, none is white.
test::Bytes noisePpm(std::uint32_t width, std::uint32_t height, unsigned seed) {
    const std::string head =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    test::Bytes out(head.begin(), head.end());
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> grain(-40, 40);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const int base = static_cast<int>((x * 200) / width + (y * 50) / height);
            for (int c = 0; c < 3; ++c) {
                out.push_back(
                    static_cast<std::uint8_t>(std::clamp(base + 10 * c + grain(rng), 0, 254)));
            }
        }
    }
    return out;
}

// A JPEG photo large enough that its fits decode at different reductions.
test::Bytes photoJpeg() {
    const std::string path = test::scratchDir("kept-jpeg") + "/photo.jpg";
    const test::ProcessResult r =
        test::runProcess({"/usr/bin/python3", "-c",
                          "import sys, random\nfrom PIL import Image\nr = random.Random(5)\n"
                          "small = Image.frombytes('RGB', (60, 20), r.randbytes(3600))\n"
                          "small.resize((2400, 800), Image.BICUBIC).save(sys.argv[1], quality=85)",
                          path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string text = test::readText(path);
    return test::Bytes(text.begin(), text.end());
}

// Noise of smooth hues as a PNG, a GIF that is not interlaced or a BMP stored top to bottom:
// decoders whose rows come in order, so that a single load streams its reduced copy. Not in
// order: an interlaced GIF, a BMP stored bottom up.
test::Bytes smoothPicture(const std::string& kind, std::uint32_t width, std::uint32_t height,
                          bool inOrder = true) {
    const std::string path = test::scratchDir("kept-in-order") + "/picture." + kind;
    const test::ProcessResult r = test::runProcess(
        {"/usr/bin/python3", "-c",
         "import sys, random, struct\nfrom PIL import Image\nr = random.Random(9)\n"
         "path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
         "small = Image.frombytes('RGB', (w // 20 + 1, h // 20 + 1), "
         "r.randbytes(3 * (w // 20 + 1) * (h // 20 + 1)))\n"
         "img = small.resize((w, h), Image.BICUBIC)\n"
         "if path.endswith('.png'): img.save(path)\n"
         "elif path.endswith('.gif'): img.quantize(256).save(path, interlace=sys.argv[4] != '1')\n"
         "elif sys.argv[4] != '1': img.save(path)\n"
         "else:\n"
         "    stride = (3 * w + 3) // 4 * 4\n"
         "    raw = img.tobytes()\n"
         "    data = b''.join(b''.join(bytes((raw[3 * (w * y + x) + 2], raw[3 * (w * y + x) + 1], "
         "raw[3 * (w * y + x)])) for x in range(w)).ljust(stride, b'\\0') for y in range(h))\n"
         "    head = struct.pack('<2sIHHIIiiHHIIiiII', b'BM', 54 + len(data), 0, 0, 54, 40, w, -h, "
         "1, 24, 0, len(data), 2835, 2835, 0, 0)\n"
         "    open(path, 'wb').write(head + data)\n",
         path, std::to_string(width), std::to_string(height), inOrder ? "1" : "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string text = test::readText(path);
    return test::Bytes(text.begin(), text.end());
}

// Every fit with every one of the eight turns (a rotation, with or without a mirror).
std::vector<ImportOptions> everyFitAndTurn() {
    std::vector<ImportOptions> all;
    for (Fit fit : {Fit::Contain, Fit::Cover, Fit::Stretch, Fit::None}) {
        for (Rotation r : {Rotation::None, Rotation::Right, Rotation::Half, Rotation::Left}) {
            for (bool mirror : {false, true}) {
                ImportOptions o;
                o.fit = fit;
                o.rotation = r;
                o.flipHorizontal = mirror;
                all.push_back(o);
            }
        }
    }
    return all;
}

TEST(KeptPicture, EveryRefitInEveryFormIsAFreshLoad) {
    test::Bytes cutBmp = smoothPicture("bmp", 399, 2003, false);
    cutBmp.resize(cutBmp.size() * 3 / 5);
    OutputForm sixteen;
    OutputForm forty;
    forty.fullWidth = true;
    OutputForm program;
    program.program = true;
    program.hex = true;
    const struct {
        const char* what;
        test::Bytes file;
    } pictures[] = {
        {"kept whole", noisePpm(301, 41, 1)},
        {"reduced both ways, groups not dividing the sides", noisePpm(1931, 1923, 2)},
        {"reduced along the rows only", noisePpm(4001, 60, 3)},
        {"reduced across the rows only", noisePpm(45, 3850, 4)},
        {"JPEG at several reductions", photoJpeg()},
        // A single load streams these copies' rows into the screen.
        {"PNG reduced both ways", smoothPicture("png", 2001, 1931)},
        {"GIF reduced along the rows", smoothPicture("gif", 3850, 45)},
        {"BMP top down, reduced across the rows", smoothPicture("bmp", 45, 3850)},
        // A single load hands these rows to other threads: the BMP's to two, each summing
        // bands of whole reduced rows.
        {"GIF interlaced, reduced across the rows", smoothPicture("gif", 387, 2001, false)},
        {"BMP bottom up, reduced across the rows", smoothPicture("bmp", 401, 1931, false)},
        {"BMP bottom up, cut off before its top rows", cutBmp},
    };
    const std::vector<ImportOptions> all = everyFitAndTurn();
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.what);
        // A fresh load of each, then the same picture tried in order, and another in the
        // reverse order, so that each copy is made for a different first fit.
        // All 240 columns fit the picture into another area: a fresh load of that too.
        std::vector<LoadResult> fresh;
        std::vector<LoadResult> freshWide;
        for (const ImportOptions& options : all) {
            fresh.push_back(loadBytes(p.file, options, ImageStore{}, OutputForm{}));
            ASSERT_TRUE(fresh.back().ok()) << fresh.back().failure->text;
            freshWide.push_back(loadBytes(p.file, options, ImageStore{}, forty));
        }
        PictureImport forward("bild", p.file);
        PictureImport backward("bild", p.file);
        for (std::size_t k = 0; k < 2 * all.size(); ++k) {
            const std::size_t n = k < all.size() ? k : 2 * all.size() - 1 - k;
            PictureImport& picture = k < all.size() ? forward : backward;
            SCOPED_TRACE(importReport(picture.scaled(all[n]), all[n]));
            for (const OutputForm* form : {&sixteen, &forty, &program}) {
                const LoadResult refit = loadImported(picture, all[n], ImageStore{}, *form);
                ASSERT_TRUE(refit.ok());
                const LoadResult& same = form->fullWidth ? freshWide[n] : fresh[n];
                EXPECT_EQ(refit.picture.B, same.picture.B);
                EXPECT_EQ(refit.warnings, same.warnings);
                EXPECT_EQ(refit.text(), inForm(same, *form).text());
            }
        }
    }
}

// Released while another file is read, the copies are made again for the next refit, to the
// same lines.
TEST(KeptPicture, ARefitAfterTheCopiesAreReleasedIsAFreshLoad) {
    const test::Bytes file = noisePpm(1931, 1923, 5);
    OutputForm forty;
    forty.fullWidth = true;
    ImportOptions options;
    options.fit = Fit::Cover;
    options.zoom = 150;
    options.shiftX = 4;
    const LoadResult wide = loadBytes(file, options, ImageStore{}, forty);
    ASSERT_TRUE(wide.ok());
    PictureImport picture("bild", file);
    ASSERT_TRUE(loadImported(picture, options, ImageStore{}, OutputForm{}).ok());
    picture.releaseCopies();
    const LoadResult refit = loadImported(picture, options, ImageStore{}, forty);
    ASSERT_TRUE(refit.ok());
    EXPECT_EQ(refit.picture.B, wide.picture.B);
    EXPECT_EQ(refit.text(), wide.text());
}

// A gradient along the stored rows, reduced in groups of two with a shorter last group: the
// copy scales to what the stored points give, within a small part of a grey step, for every
// fit and turn the copy serves (a misplaced group would be off by a quarter step).
TEST(KeptPicture, TheReducedCopyScalesAsTheStoredPoints) {
    const std::uint32_t width = 1931, height = 2100;
    std::vector<Shade> row(width);
    for (std::uint32_t x = 0; x < width; ++x) {
        const float v = 255.0f * static_cast<float>(x) / width;
        row[x] = {v, v};
    }
    KeptCopy copy;
    copy.start(width, height, width, height, 1);
    ASSERT_TRUE(copy.reduced());
    for (std::uint32_t y = 0; y < height; ++y) {
        copy.addRow(y, row.data(), width, 0, 1);
    }
    ScaledPicture found;
    found.format = "PPM";
    copy.finish(found, Orientation{});
    int served = 0;
    for (const ImportOptions& o : everyFitAndTurn()) {
        const Orientation turn = chosenOrientation(o);
        if (!copy.scalesFromKept(o.fit, turn, placingOf(o))) {
            continue;
        }
        ++served;
        SCOPED_TRACE(importReport(copy.scaled(o, nullptr), o));
        const ScaledPicture fromCopy = copy.scaled(o, nullptr);
        const ScreenPlacement place = placeOnScreen(width, height, o.fit, turn, placingOf(o));
        AreaScaler stored(width, height, place.columns, place.rows, kPcE500, turn);
        for (std::uint32_t y = 0; y < height; ++y) {
            stored.addRow(y, row.data(), width);
        }
        ScaledPicture direct;
        stored.finish(direct.grey, direct.light);
        for (std::size_t n = 0; n < direct.grey.size(); ++n) {
            ASSERT_NEAR(fromCopy.grey[n], direct.grey[n], 0.05f) << "cell " << n;
            ASSERT_NEAR(fromCopy.light[n], direct.light[n], 0.05f) << "cell " << n;
        }
    }
    EXPECT_GE(served, 16);  // contain and stretch in every turn at least
}

}  // namespace
}  // namespace tamrilo
