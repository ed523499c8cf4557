// Tones: points mix as light in the tone linear and as code values in srgb, which keeps the
// import's earlier results; pictures turn upright by their EXIF orientation and the user's
// rotation and flips; colour profiles are converted to sRGB; the tone controls do what they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include "CoreAsText.h"
#include "PcxBuilder.h"
#include "Process.h"
#include "codegen/GPrint.h"
#include "image/PcxReader.h"
#include "import/Import.h"
#include "import/decode/ColourProfile.h"
#include "import/tone/Shade.h"

namespace tamrilo {
namespace {
using test::operator+;

// The pictures of make-pictures.py, made once for these tests.
const std::string& pictures() {
    // The lambda runs once, on the first call, and later calls reuse the directory. It returns a
    // string, so it can only use EXPECT, since ASSERT needs a void function: after a failed script
    // the tests still run and then fail on the pictures they can't open.
    static const std::string dir = [] {
        const std::string d = test::scratchDir("tone-pictures");
        const test::ProcessResult r =
            test::runProcess({TAMRILO_TEST_DATA "/../import/make-pictures.py", d});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return d;
    }();
    return dir;
}

std::string picture(const std::string& name) {
    return pictures() + "/" + name;
}

// Fit, threshold, turns and the remaining controls keep their defaults. Tests that need others
// change them in the returned copy.
ImportOptions with(Tone tone, Dither dither = Dither::FloydSteinberg) {
    ImportOptions o;
    o.tone = tone;
    o.dither = dither;
    o.areaWidth = kWidth;
    return o;
}

// Each call renders into a fresh store, so no points of an earlier rendering can reach a
// comparison.
ImageStore rendered(const ScaledPicture& picture, const ImportOptions& options) {
    ImageStore store;
    renderOneBit(picture, options, store);
    return store;
}

std::vector<std::string> linesOf(const ImageStore& store) {
    LineMemo memo;
    GPrint(store, memo);
    return memo.lines();
}

// The share of light points, over the whole screen or an area of it.
double lightShare(const ImageStore& store, const ScreenArea& area = {}) {
    int light = 0;
    for (int x = area.left; x < area.left + area.width; ++x) {
        for (int y = area.top; y < area.top + area.height; ++y) {
            // DPunkt is true for a dark point and is indexed column first, hence the negation and
            // [x][y].
            light += !store.DPunkt[x][y];
        }
    }
    // The cast comes before the division, which would otherwise be one of integers and give 0 for
    // any share below 1. The area must not be empty.
    return light / static_cast<double>(area.width * area.height);
}

int differingPoints(const ImageStore& a, const ImageStore& b) {
    int n = 0;
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            n += a.DPunkt[x][y] != b.DPunkt[x][y];
        }
    }
    return n;
}

// The test pattern as the one-bit PCX gives it.
const ImageStore& pattern() {
    // The pattern goes through the PCX encoder and decodePcx, not through scaling and rendering,
    // so it is a reference that doesn't depend on the code under test. It is built on first use
    // and then shared.
    static const ImageStore store = [] {
        static bool dark[kWidth][kHeight];
        for (int x = 0; x < kWidth; ++x) {
            for (int y = 0; y < kHeight; ++y) {
                dark[x][y] = test::patternDark(x, y);
            }
        }
        ImageStore s;
        LineMemo memo;
        decodePcx(test::pcxHeader() + test::encodePoints(dark), s, memo);
        return s;
    }();
    return store;
}

constexpr Dither kAllDithers[] = {Dither::FloydSteinberg, Dither::Atkinson, Dither::Ordered,
                                  Dither::Threshold};

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325u;
    // Reading the bytes as unsigned keeps values above 127 from being sign-extended into the high
    // bits of the hash.
    for (const unsigned char c : text) {
        // The xor comes before the multiplication, and the product wraps modulo 2^64. The stored
        // hashes match only with this order and this width.
        h = (h ^ c) * 0x100000001b3u;
    }
    return h;
}

TEST(Tone, SrgbGivesTheLinesTheImportGaveBeforeTones) {
    std::ifstream table(TAMRILO_TEST_DATA "/srgb-lines.txt");
    ASSERT_TRUE(table);
    std::string line;
    int checked = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name, fit, dither, hash;
        int threshold = 0;
        // A row holds five fields parted by white space: picture, fit, dither, threshold and the
        // expected hash. A picture name therefore can't contain a space.
        fields >> name >> fit >> dither >> threshold >> hash;
        SCOPED_TRACE(line);
        // The dither and fit columns use the words of kDithers and kFits, so renaming a word there
        // means changing the table as well.
        ImportOptions o = with(Tone::Srgb, *choiceByWord(kDithers, dither));
        o.fit = *choiceByWord(kFits, fit);
        o.threshold = threshold;
        const ScaledPicture scaled = scalePictureFile(picture(name), o);
        ASSERT_TRUE(scaled.ok()) << scaled.error;
        std::string text;
        for (const std::string& l : linesOf(rendered(scaled, o))) {
            // The newline after each line makes the line breaks part of the hash: "ab", "c" and
            // "a", "bc" would otherwise give the same value.
            text += l + "\n";
        }
        // Sixteen hexadecimal digits and the terminating zero. The padding with leading zeros
        // matters because the hashes are compared as text.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(text)));
        EXPECT_EQ(hex, hash);
        ++checked;
    }
    // Guards against a table that is cut short or whose rows are skipped, with which the loop
    // would pass after checking little or nothing.
    EXPECT_GE(checked, 400);
}

// A flat grey of one sRGB value, w x h points.
std::vector<std::uint8_t> flatRgba(std::uint8_t v, std::uint32_t w = 480, std::uint32_t h = 64) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t n = 0; n < w * h; ++n) {
        // Alpha is 255 throughout, so transparency has no part in the values.
        out.insert(out.end(), {v, v, v, 255});
    }
    return out;
}

TEST(Tone, FlatGreysGiveTheirLightInLinearAndTheirCodeValueInSrgb) {
    const struct {
        std::uint8_t value;
        // For example 128 is 0.502 as a code value but only 0.2159 as light, so the two tones must
        // give clearly different screens from the same picture.
        double light;  // its share of linear light
    } cases[] = {{0, 0.0}, {64, 0.0513}, {128, 0.2159}, {188, 0.5029}, {255, 1.0}};
    for (const auto& c : cases) {
        // Stretch fills the screen, so the share over the whole screen contains no light margins.
        // 480 x 64 is twice the screen in both directions.
        const ScaledPicture flat = scaleRgba(flatRgba(c.value), 480, 64, "PNG", Fit::Stretch);
        ASSERT_TRUE(flat.ok());
        for (Dither dither : {Dither::FloydSteinberg, Dither::Ordered}) {
            SCOPED_TRACE(std::to_string(c.value) + ", " +
                         std::string(choiceOf(kDithers, dither).word));
            // A dither can only approximate a share with whole points: 0.01 of 240 x 32 points
            // allows about 76 of them.
            EXPECT_NEAR(lightShare(rendered(flat, with(Tone::Linear, dither))), c.light, 0.01);
            EXPECT_NEAR(lightShare(rendered(flat, with(Tone::Srgb, dither))), c.value / 255.0,
                        0.01);
        }
    }
}

// The shortcuts of the per-point conversion (a product for the division, tables of weighted
// light, no branch for grey) must give every colour exactly the values of the plain formulas.
TEST(Tone, EveryRgbColourGetsThePlainFormulasValuesExactly) {
    const std::array<float, 256>& light = linearLight8();
    // The colours that differ are counted and checked once at the end, as an assertion for each of
    // the 16,777,216 colours would be slow and could flood the output.
    std::uint64_t wrong = 0;
    for (unsigned r = 0; r < 256; ++r) {
        for (unsigned g = 0; g < 256; ++g) {
            for (unsigned b = 0; b < 256; ++b) {
                // The weights add up to 1000, so the integer sum is at most 255,000, which a float
                // holds exactly. The division is the only step that rounds.
                const float code = static_cast<float>(299 * r + 587 * g + 114 * b) / 1000.0f;
                const float y = 0.2126f * light[r] + 0.7152f * light[g] + 0.0722f * light[b];
                // A grey takes its table value directly, because three rounded products need not
                // add up to exactly light[r]. For other colours the minimum cuts off a sum that
                // rounding carries above 255.
                const float lit = r == g && g == b ? light[r] : std::min(y, 255.0f);
                const Shade s = shadeOfRgb(r, g, b);
                // Compared with != and not within a tolerance: a difference in the last bit counts
                // as wrong.
                wrong += s.code != code || s.light != lit;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(Tone, HalfLightPointsLookLikeTheGreyOfHalfTheLight) {
    // A fine checkerboard averages to half the light: sRGB 188, not 128.
    std::vector<std::uint8_t> board;
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 480; ++x) {
            // Each 2 x 2 block that falls on one screen point holds two white and two black
            // points, an average of 127.5.
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            board.insert(board.end(), {v, v, v, 255});
        }
    }
    const ScaledPicture scaled = scaleRgba(board, 480, 64, "PNG", Fit::Stretch);
    const ScaledPicture grey = scaleRgba(flatRgba(188), 480, 64, "PNG", Fit::Stretch);
    // Index 1000 is row 4, column 40. As the picture is uniform at the scale of the screen, one
    // point stands for the others.
    EXPECT_NEAR(scaled.light[1000], 127.5f, 0.01f);
    // The tolerance is wider here because 188 is only the nearest 8-bit value: 0.5029 x 255 is
    // about 128.2, not 127.5.
    EXPECT_NEAR(grey.light[1000], 127.5f, 1.0f);
    // The code values 0 and 255 also average to 127.5, so grey can't tell the board from a code
    // value of 128. Only light shows that it looks like 188.
    EXPECT_NEAR(scaled.grey[1000], 127.5f, 0.01f);
    // The threshold rendering keeps a line of half a point, which linear light would drop.
    EXPECT_EQ(lightShare(rendered(scaled, with(Tone::Linear, Dither::Threshold))), 0.0);
}

TEST(Tone, EveryExifOrientationShowsThePictureUpright) {
    // EXIF defines the orientations 1 to 8, and 5 to 8 swap width and height. The source size
    // checked below is the upright one, so it is 240 x 32 for those as well.
    for (int value = 1; value <= 8; ++value) {
        for (const char* kind : {"png", "jpg"}) {
            const std::string name = "orient-" + std::to_string(value) + "." + kind;
            SCOPED_TRACE(name);
            const ScaledPicture scaled = scalePictureFile(picture(name), Fit::Contain);
            ASSERT_TRUE(scaled.ok()) << scaled.error;
            EXPECT_TRUE(scaled.warnings.empty());
            EXPECT_EQ(scaled.sourceWidth, 240u);
            EXPECT_EQ(scaled.sourceHeight, 32u);
            // PNG keeps the points exactly, so each dither must give the pattern without a single
            // difference. JPEG alters values slightly, and an error-spreading dither would carry
            // that on to neighbouring points, so only the threshold is compared.
            const bool lossless = std::string(kind) == "png";
            for (Dither dither : kAllDithers) {
                if (!lossless && dither != Dither::Threshold) {
                    continue;
                }
                const int differ =
                    differingPoints(rendered(scaled, with(Tone::Linear, dither)), pattern());
                // Two percent of 240 x 32 points, rounded down, allows 153 differing points for a
                // JPEG.
                EXPECT_LE(differ, lossless ? 0 : kWidth * kHeight * 2 / 100);
            }
        }
    }
}

TEST(Tone, RotationAndFlipsTurnThePictureAfterItsOwnOrientation) {
    // A row passes if the file, turned by its own orientation, then by the rotation and then by
    // the flips, shows the picture named by upright. For example orient-8.jpg is upright once
    // loaded, and a turn to the right makes it look like stored-8.png, which has no orientation of
    // its own.
    const struct {
        const char* name;
        Rotation rotation;
        bool h, v;
        const char* upright;  // what it then shows: this file as it is stored, or the pattern
    } cases[] = {
        {"stored-6.png", Rotation::Right, false, false, nullptr},
        {"stored-8.png", Rotation::Left, false, false, nullptr},
        {"stored-3.png", Rotation::Half, false, false, nullptr},
        {"stored-3.png", Rotation::None, true, true, nullptr},
        {"stored-2.png", Rotation::None, true, false, nullptr},
        {"stored-4.png", Rotation::None, false, true, nullptr},
        // Rotated first, then flipped: a transposed picture.
        {"stored-5.png", Rotation::Right, true, false, nullptr},
        {"stored-7.png", Rotation::Left, true, false, nullptr},
        // The file's own quarter turn, then the user's half turn.
        {"orient-6.png", Rotation::Half, false, false, "stored-3.png"},
        {"orient-8.jpg", Rotation::Right, false, false, "stored-8.png"},
        {"orient-1.png", Rotation::None, false, true, "stored-4.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " +
                     std::string(choiceOf(kRotations, c.rotation).word) + (c.h ? " h" : "") +
                     (c.v ? " v" : ""));
        ImportOptions o = with(Tone::Linear, Dither::Threshold);
        o.rotation = c.rotation;
        o.flipHorizontal = c.h;
        o.flipVertical = c.v;
        const ScaledPicture scaled = scalePictureFile(picture(c.name), o);
        ASSERT_TRUE(scaled.ok()) << scaled.error;
        // The expected picture is scaled with a fit alone and so without the user's turns. The
        // options passed to rendering do carry them, so the comparison also relies on turning
        // being done in scaling and not again in rendering.
        const ImageStore expected =
            c.upright == nullptr ? pattern()
                                 : rendered(scalePictureFile(picture(c.upright), Fit::Contain), o);
        EXPECT_LE(differingPoints(rendered(scaled, o), expected), kWidth * kHeight * 2 / 100);
    }
}

TEST(Tone, EmbeddedProfilesGiveTheSrgbOriginalsPoints) {
    const struct {
        const char* name;
        const char* original;
    } cases[] = {
        {"profile-wide.png", "profile-srgb-photo.png"},
        {"profile-wide.jpg", "profile-srgb-photo.png"},
        {"profile-linear-grey.png", "profile-srgb-grey.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaledPicture scaled = scalePictureFile(picture(c.name), Fit::Contain);
        const ScaledPicture original = scalePictureFile(picture(c.original), Fit::Contain);
        ASSERT_TRUE(scaled.ok()) << scaled.error;
        // The message after << is evaluated only when the check fails, that is when there is a
        // warning, so warnings[0] isn't read from an empty list.
        EXPECT_TRUE(scaled.warnings.empty()) << scaled.warnings[0];
        for (Tone tone : {Tone::Linear, Tone::Srgb}) {
            // With the threshold a small rounding difference changes a point only near the limit.
            // An error-spreading dither could turn it into many differing points.
            const ImportOptions o = with(tone, Dither::Threshold);
            // One percent of the screen, 76 points, is left for rounding in the conversion and for
            // JPEG losses.
            EXPECT_LE(differingPoints(rendered(scaled, o), rendered(original, o)),
                      kWidth * kHeight / 100);
        }
    }
    // A profile that describes sRGB leaves the points exactly as they are.
    const ScaledPicture described =
        scalePictureFile(picture("profile-described-srgb.png"), Fit::Contain);
    const ScaledPicture plain = scalePictureFile(picture("tone-photo.png"), Fit::Contain);
    // Whole vectors are compared for equality, so even a conversion that is off by rounding alone
    // would fail here.
    EXPECT_EQ(described.grey, plain.grey);
    EXPECT_EQ(described.light, plain.light);
}

TEST(Tone, ProfilesThatDescribeSrgbAreKnownAsSuch) {
    const struct {
        const char* name;
        bool srgb;
    } cases[] = {
        {"profile-srgb.icc", true},          // Little CMS's own, with parametric curves
        {"profile-sampled-srgb.icc", true},  // a table of 1,024 values, colorants rounded
        {"profile-sampled-grey.icc", true},  // sRGB's grey
        {"profile-gamma22.icc", false},      // sRGB's colorants, but gamma 2.2
        {"profile-wide.icc", false},
    };
    for (const auto& c : cases) {
        const std::string bytes = test::readText(picture(c.name));
        // The decision has to come from the profile's bytes, as the function gets no file name.
        // The view points into the string, which lives until the end of the pass.
        EXPECT_EQ(
            describesSrgb({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
            c.srgb)
            << c.name;
    }
}

// The tables that convert an RGB profile of curves and a matrix give Little CMS's 8-bit
// result within rounding, for 8 and 16 bits a sample, with and without alpha. (Its 16-bit
// transform samples a table, which strays near the edge of sRGB's colours.)
TEST(Tone, ProfileTablesGiveLittleCmssResult) {
    using Input = ProfileConversion::Input;
    for (const char* name : {"profile-wide.icc", "profile-gamma22.icc"}) {
        const std::string bytes = test::readText(picture(name));
        const std::span<const std::uint8_t> icc(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                bytes.size());
        for (const auto& [input, bytesPerSample] :
             {std::pair{Input::Rgb, 1}, std::pair{Input::Rgba, 1}, std::pair{Input::Rgb, 2},
              std::pair{Input::Rgba, 2}}) {
            SCOPED_TRACE(std::string(name) + (input == Input::Rgba ? " RGBA " : " RGB ") +
                         std::to_string(8 * bytesPerSample) + " bits");
            std::string note;
            const auto tables = ProfileConversion::make(icc, input, bytesPerSample, note);
            ASSERT_TRUE(tables) << note;
            // The reference is always made for 8 bits a sample, also when the tables are tested at
            // 16, for the reason given above the test. That is why two sample buffers are filled
            // below.
            const auto reference =
                ProfileConversion::make(icc, input, 1, note, ProfileConversion::Route::LittleCms);
            ASSERT_TRUE(reference) << note;
            // Every 17th code value in each channel, alpha falling; at 16 bits the same values.
            std::vector<std::uint8_t> narrow, samples;
            // Steps of 17 from 0 to 255 give 16 values that include both ends, so three channels
            // make 16 x 16 x 16 = 4,096 colours.
            for (int r = 0; r <= 255; r += 17) {
                for (int g = 0; g <= 255; g += 17) {
                    for (int b = 0; b <= 255; b += 17) {
                        for (int c = 0; c < (input == Input::Rgba ? 4 : 3); ++c) {
                            const int v = c == 0 ? r : c == 1 ? g : c == 2 ? b : 255 - r;
                            narrow.push_back(static_cast<std::uint8_t>(v));
                            for (int k = 0; k < bytesPerSample; ++k) {
                                // At 16 bits the byte is written twice: 17 becomes 0x1111 = 4369 =
                                // 17 x 257, exactly the same fraction of full scale. With equal
                                // bytes the input doesn't depend on byte order either.
                                samples.push_back(static_cast<std::uint8_t>(v));
                            }
                        }
                    }
                }
            }
            const auto count = static_cast<std::uint32_t>(16 * 16 * 16);
            std::vector<std::uint8_t> fast(samples.size()), slow(narrow.size());
            // The count is in pixels, not in samples or bytes. The output has the layout of the
            // input, so each result buffer is as large as its source.
            tables->apply(samples.data(), fast.data(), count);
            reference->apply(narrow.data(), slow.data(), count);
            double worst = 0;
            for (std::size_t k = 0; k < narrow.size(); ++k) {
                // The 16-bit result is read high byte first and divided by 257, as 65535 / 257 =
                // 255, which puts it on the 8-bit scale without rounding away its fraction.
                const double v =
                    bytesPerSample == 2 ? (fast[2 * k] << 8 | fast[2 * k + 1]) / 257.0 : fast[k];
                worst = std::max(worst, std::abs(v - slow[k]));
            }
            // One worst value covers the four channels, alpha included, so alpha must come through
            // both routes alike.
            EXPECT_LE(worst, 1.0);
        }
    }
}

// Pearson's correlation: 1 when one series follows the other up to scale and offset, 0 when they
// are unrelated. Brightness and contrast as such don't count, only the shapes do. Both series must
// have the same length.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const auto mean = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v) {
            s += x;
        }
        return s / static_cast<double>(v.size());
    };
    const double ma = mean(a), mb = mean(b);
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        ab += (a[k] - ma) * (b[k] - mb);
        aa += (a[k] - ma) * (a[k] - ma);
        bb += (b[k] - mb) * (b[k] - mb);
    }
    // A flat series has no variance, and dividing would give 0 / 0. It counts as no likeness
    // instead, and so do empty series, whose sums stay 0.
    return aa == 0 || bb == 0 ? 0.0 : ab / std::sqrt(aa * bb);
}

// The result seen from a step away (light points averaged over 5 x 5), against the picture,
// over the picture's area.
double likeness(const ScaledPicture& scaled, const ImageStore& store) {
    std::vector<double> seen, shown;
    const ScreenArea& a = scaled.area;
    // Keeping two points away from the edges leaves the 5 x 5 window inside the area, so the light
    // margins don't mix in. An area less than five points wide or high yields no samples.
    for (int y = a.top + 2; y < a.top + a.height - 2; ++y) {
        for (int x = a.left + 2; x < a.left + a.width - 2; ++x) {
            int light = 0;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    light += !store.DPunkt[x + dx][y + dy];
                }
            }
            seen.push_back(light / 25.0);
            // The picture's values are stored row by row, unlike the store's points, which are
            // indexed by column first.
            shown.push_back(scaled.grey[y * kWidth + x]);
        }
    }
    return correlation(seen, shown);
}

TEST(Tone, AutoLevelsBringOutTheShapesOfADarkPicture) {
    const ScaledPicture dark = scalePictureFile(picture("tone-dark.png"), Fit::Contain);
    ASSERT_TRUE(dark.ok()) << dark.error;
    ImportOptions o;
    const ImageStore plain = rendered(dark, o);
    o.autoLevels = true;
    const ImageStore levelled = rendered(dark, o);
    // Measured over the picture's area only, because the light margins would raise the share and
    // hide how dark the picture is.
    EXPECT_LT(lightShare(plain, dark.area), 0.05);
    // The few light points of the plain result follow the shapes a little; levelled they show.
    EXPECT_LT(likeness(dark, plain), 0.7);
    EXPECT_GT(likeness(dark, levelled), 0.9);
    // The margins stay light.
    for (int y = 0; y < kHeight; ++y) {
        EXPECT_FALSE(levelled.DPunkt[0][y]);
        EXPECT_FALSE(levelled.DPunkt[kWidth - 1][y]);
    }
}

TEST(Tone, BrightnessAndContrastMoveTheValuesAsTheySay) {
    // A ramp of light from black to white, narrower than the screen.
    std::vector<std::uint8_t> ramp;
    // The search below needs this table in ascending order and takes the first value that reaches
    // the wanted light: for x = 100 that is 255 x 100 / 199 = 128.1, which gives 188.
    const auto& light = linearLight8();
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 200; ++x) {
            // The sRGB value nearest to the light x / 199.
            const auto v = static_cast<std::uint8_t>(
                std::lower_bound(light.begin(), light.end(), 255.0f * x / 199) - light.begin());
            ramp.insert(ramp.end(), {v, v, v, 255});
        }
    }
    // Without scaling the 200 columns stay as they are, centred on 240, which leaves margins of 20
    // on both sides. The point indices below rely on that.
    const ScaledPicture scaled = scaleRgba(ramp, 200, 32, "PNG", Fit::None);
    ASSERT_EQ(scaled.area.left, 20);
    ASSERT_EQ(scaled.area.width, 200);
    const auto valuesWith = [&](int brightness, int contrast) {
        ImportOptions o;
        o.brightness = brightness;
        o.contrast = contrast;
        return toneValues(scaled, o);
    };
    // The points are in row 16. Column 120 is x = 100 of the ramp, a light of about 128; column 40
    // is x = 20, about 26; column 5 lies in the left margin.
    const int middle = 16 * kWidth + 120;
    const int dark = 16 * kWidth + 40;
    const int margin = 16 * kWidth + 5;
    // Neutral settings must return the light values unchanged to the last bit.
    EXPECT_EQ(valuesWith(0, 0), scaled.light);
    // Brightness counts in percent of the full range: 20 adds 0.2 x 255 = 51. At -100 the middle
    // would fall below 0 and is held there.
    EXPECT_NEAR(valuesWith(20, 0)[middle], scaled.light[middle] + 51.0f, 0.01f);
    EXPECT_EQ(valuesWith(-100, 0)[middle], 0.0f);
    // Contrast works around 127.5: -100 pulls the dark point up to that value, while 100 pushes
    // values to 0 or 255 depending on the side they lie on.
    EXPECT_EQ(valuesWith(0, -100)[dark], 127.5f);
    EXPECT_EQ(valuesWith(0, 100)[dark], 0.0f);
    EXPECT_EQ(valuesWith(0, 100)[middle + 10], 255.0f);
    EXPECT_LT(valuesWith(0, 50)[dark], scaled.light[dark]);
    for (const auto& [b, c] : {std::pair{-100, 0}, std::pair{0, -100}, std::pair{50, 50}}) {
        // The margin isn't part of the picture, so it stays white even at settings that would turn
        // a white point black or grey.
        EXPECT_EQ(valuesWith(b, c)[margin], 255.0f);
    }
}

TEST(Tone, DialogScalesOncePerFitAndTurnAndRendersTheRestFromIt) {
    const std::string bytes = test::readText(picture("stored-6.png"));
    PictureImport import("stored-6.png", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ImportOptions o;
    o.areaWidth = kWidth;
    const ScaledPicture& plain = import.scaled(Fit::Contain);
    // Comparing addresses shows that the stored result was returned. Equal contents alone wouldn't
    // show that scaling was skipped.
    EXPECT_EQ(&import.scaled(o), &plain);
    o.tone = Tone::Srgb;
    o.brightness = 30;
    // Tone and brightness act only when rendering, so changing them must not cause the picture to
    // be scaled again.
    EXPECT_EQ(&import.scaled(o), &plain);
    o.rotation = Rotation::Right;
    const ScaledPicture& turned = import.scaled(o);
    EXPECT_NE(&turned, &plain);
    EXPECT_EQ(turned.rotation, Rotation::Right);
    // The options used here contain no rotation, so the turn can only come from the scaled picture
    // itself.
    EXPECT_EQ(differingPoints(rendered(turned, with(Tone::Linear)), pattern()), 0);
    // The report gives the file's size before the user's turn, 32×240, then the size on the
    // screen, and mentions the brightness because it isn't 0.
    EXPECT_EQ(importReport(turned, o),
              "PNG 32×240 → 240×32 (90° rechts gedreht), Floyd-Steinberg gleichmäßig, sRGB-Werte, "
              "Helligkeit +30");
}

}  // namespace
}  // namespace tamrilo
