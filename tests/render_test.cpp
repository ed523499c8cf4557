// The renderings beyond plain diffusion: the even diffusion spreads the sparse points of
// shadows and highlights over all rows, the optimised halftone comes as near to the picture as
// a direct binary search, both keep the tone of flat greys; and a JPEG decoded reduced keeps
// the light of a full decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CoreAsText.h"
#include "PcxBuilder.h"
#include "Process.h"
#include "SeenError.h"
#include "import/Import.h"

namespace tamrilo {
namespace {

ImageStore rendered(const ScaledPicture& picture, Dither dither) {
    ImportOptions o;
    o.dither = dither;
    ImageStore store;
    renderOneBit(picture, o, store);
    return store;
}

ScaledPicture flatGrey(std::uint8_t v) {
    std::vector<std::uint8_t> rgba;
    for (int n = 0; n < 480 * 64; ++n) {
        rgba.insert(rgba.end(), {v, v, v, 255});
    }
    return scaleRgba(rgba, 480, 64, "PNG", Fit::Stretch);
}

// The points of the rarer kind (light in a dark grey, dark in a light one), row by row.
std::vector<int> rarePointsByRow(const ImageStore& store, double light) {
    std::vector<int> rows(kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            rows[y] += store.DPunkt[x][y] != (light < 0.5);
        }
    }
    return rows;
}

TEST(Render, FlatGreysKeepTheirTone) {
    for (int value = 0; value <= 256; value += 8) {
        const auto v = static_cast<std::uint8_t>(std::min(value, 255));
        const ScaledPicture flat = flatGrey(v);
        const double light = flat.light[0] / 255.0;
        for (Dither dither : {Dither::EvenDiffusion, Dither::Optimized}) {
            SCOPED_TRACE(std::to_string(v) + " " + std::string(choiceOf(kDithers, dither).word));
            const ImageStore store = rendered(flat, dither);
            int lightPoints = 0;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    lightPoints += !store.DPunkt[x][y];
                }
            }
            EXPECT_NEAR(lightPoints / double(kWidth * kHeight), light, 0.01);
        }
    }
}

TEST(Render, TheEvenDiffusionSpreadsTheRarePointsOfDarkAndLightGreysOverTheRows) {
    for (int v = 8; v <= 248; ++v) {
        if (v > 56 && v < 200) {
            continue;
        }
        SCOPED_TRACE(v);
        const ScaledPicture flat = flatGrey(static_cast<std::uint8_t>(v));
        const std::vector<int> rows =
            rarePointsByRow(rendered(flat, Dither::EvenDiffusion), flat.light[0] / 255.0);
        int total = 0;
        for (int n : rows) {
            total += n;
        }
        // Greys 8 to 14 in linear light have fewer light points than the screen has rows:
        // there each point gets a row of its own, which also is the most a row can hold when
        // its fair share is under half a point.
        const double fairShare = total / double(kHeight);
        const int used =
            static_cast<int>(std::count_if(rows.begin(), rows.end(), [](int n) { return n > 0; }));
        EXPECT_GE(used, std::min(24, total));
        EXPECT_LE(*std::max_element(rows.begin(), rows.end()), std::max(1.0, 2.0 * fairShare));
    }
}

// Direct binary search in its plain form, the reference: toggles and swaps with the eight
// neighbours, each kept when it lowers the seen error, from a threshold until none does. A
// change's effect on the squared error comes from the error correlated with the blur's
// autocorrelation, kept up to date.
std::vector<double> directBinarySearch(const std::vector<double>& wanted, const ScreenArea& a,
                                       double sigma) {
    const std::vector<double> auto1 = test::autocorrelation(test::gaussian(sigma));
    const int r = static_cast<int>(auto1.size() / 2);
    const auto k = [&](int dx, int dy) { return auto1[dx + r] * auto1[dy + r]; };
    std::vector<double> h(wanted.size()), c(wanted.size(), 0.0);
    const auto change = [&](int n, double by) {
        h[n] += by;
        const int x = n % kWidth, y = n / kWidth;
        for (int yy = std::max(0, y - r); yy <= std::min(kHeight - 1, y + r); ++yy) {
            for (int xx = std::max(0, x - r); xx <= std::min(kWidth - 1, x + r); ++xx) {
                c[yy * kWidth + xx] += by * k(xx - x, yy - y);
            }
        }
    };
    for (std::size_t n = 0; n < h.size(); ++n) {
        h[n] = wanted[n];
        change(static_cast<int>(n), (wanted[n] < 0.5 ? 0.0 : 1.0) - wanted[n]);
    }
    for (bool better = true; better;) {
        better = false;
        for (int y = a.top; y < a.top + a.height; ++y) {
            for (int x = a.left; x < a.left + a.width; ++x) {
                const int n = y * kWidth + x;
                const double s = 1 - 2 * h[n];
                double best = 2 * s * c[n] + k(0, 0);
                int partner = -1;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int mx = x + dx, my = y + dy, m = my * kWidth + mx;
                        if ((dx || dy) && mx >= a.left && mx < a.left + a.width && my >= a.top &&
                            my < a.top + a.height && h[m] != h[n]) {
                            const double d = 2 * s * (c[n] - c[m]) + 2 * (k(0, 0) - k(dx, dy));
                            if (d < best) {
                                best = d;
                                partner = m;
                            }
                        }
                    }
                }
                if (best < -1e-12) {
                    change(n, s);
                    if (partner >= 0) {
                        change(partner, -s);
                    }
                    better = true;
                }
            }
        }
    }
    return h;
}

TEST(Render, OptimisedComesAsNearAsDirectBinarySearchAndStaysInItsArea) {
    // A 32 x 32 patch of smooth shapes and fine texture, in the middle of the screen.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double u = x / 31.0, w = y / 31.0;
            double v = 0.5 + 0.35 * std::sin(7 * u + 3 * w) + 0.15 * ((x * 7 + y * 13) % 5 - 2) / 2;
            if ((u - 0.3) * (u - 0.3) + (w - 0.6) * (w - 0.6) < 0.04) {
                v = 0.08;
            }
            const auto c = static_cast<std::uint8_t>(std::clamp(v, 0.0, 1.0) * 255);
            rgba.insert(rgba.end(), {c, c, c, 255});
        }
    }
    const ScaledPicture patch = scaleRgba(rgba, 32, 32, "PNG", Fit::None);
    ASSERT_TRUE(patch.ok());
    std::vector<double> wanted(kWidth * kHeight);
    for (int n = 0; n < kWidth * kHeight; ++n) {
        wanted[n] = patch.light[n] / 255.0;
    }
    const ImageStore store = rendered(patch, Dither::Optimized);
    const ImageStore even = rendered(patch, Dither::EvenDiffusion);
    std::vector<double> points(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            points[y * kWidth + x] = store.DPunkt[x][y] ? 0.0 : 1.0;
            if (x < patch.area.left || x >= patch.area.left + patch.area.width) {
                EXPECT_FALSE(store.DPunkt[x][y]) << x << "," << y;
                EXPECT_FALSE(even.DPunkt[x][y]) << x << "," << y;
            }
        }
    }
    for (const double sigma : {1.0, 1.5}) {
        SCOPED_TRACE(sigma);
        const double reference = test::seenError(directBinarySearch(wanted, patch.area, sigma),
                                                 wanted, patch.area, sigma);
        EXPECT_LE(test::seenError(points, wanted, patch.area, sigma), reference);
    }
    // The same picture and choices give the same points.
    EXPECT_EQ(rendered(patch, Dither::Optimized).B, store.B);
}

TEST(Render, AReducedJpegKeepsTheLightOfItsFullDecoding) {
    // Two photos of fine grain, as JPEG and as that JPEG fully decoded into a PNG. Decoded at a
    // quarter, as the fit would allow, they come out 0.6 % darker.
    const std::string dir = test::scratchDir("render-jpeg");
    const test::ProcessResult made = test::runProcess(
        {"/usr/bin/python3", "-c",
         "import random, sys\n"
         "from PIL import Image, ImageFilter\n"
         "random.seed(7)\n"
         "for name, blur, gain in (('bark', 1.0, 1.5), ('gravel', 1.2, 2.0)):\n"
         "    grain = Image.new('L', (1600, 1200))\n"
         "    grain.putdata([random.randint(0, 255) for _ in range(1600 * 1200)])\n"
         "    grain = grain.filter(ImageFilter.GaussianBlur(blur))\n"
         "    grain = grain.point(lambda v: int((v - 128) * gain + 128))\n"
         "    img = Image.merge('RGB', (grain, grain.point(lambda v: v * 3 // 4), "
         "grain.point(lambda v: v // 2)))\n"
         "    img.save(f'{sys.argv[1]}/{name}.jpg', quality=92)\n"
         "    Image.open(f'{sys.argv[1]}/{name}.jpg').save(f'{sys.argv[1]}/{name}.png')\n",
         dir});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char* name : {"bark", "gravel"}) {
        for (Fit fit : {Fit::Contain, Fit::Cover}) {
            SCOPED_TRACE(std::string(name) + " " + std::string(choiceOf(kFits, fit).word));
            const ScaledPicture jpeg = scalePictureFile(dir + "/" + name + ".jpg", fit);
            const ScaledPicture full = scalePictureFile(dir + "/" + name + ".png", fit);
            ASSERT_TRUE(jpeg.ok()) << jpeg.error;
            ASSERT_TRUE(full.ok()) << full.error;
            // The mean light over the screen, in parts of full scale.
            double difference = 0;
            for (int n = 0; n < kWidth * kHeight; ++n) {
                difference += jpeg.light[n] - full.light[n];
            }
            EXPECT_NEAR(difference / (255.0 * kWidth * kHeight), 0.0, 0.005);
        }
    }
}

}  // namespace
}  // namespace tamrilo
