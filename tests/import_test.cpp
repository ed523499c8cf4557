// The import: every format gives the points it was made of, the fits place the picture as
// they say, the renderings keep black and white exact, and bad files give a clear message.
#include <gtest/gtest.h>

#include <filesystem>

#include "CoreAsText.h"
#include "PcxBuilder.h"
#include "Process.h"
#include "codegen/GPrint.h"
#include "image/PcxReader.h"
#include "import/Import.h"
#include "import/render/AreaScaler.h"

namespace tamrilo {
namespace {
using test::operator+;

using test::patternDark;

// Generates the drawing lines from the points of a store and collects them in a memo of its own,
// so that two pictures can be compared by the program they lead to.
std::vector<std::string> linesOf(const ImageStore& store) {
    LineMemo memo;
    GPrint(store, memo);
    return memo.lines();
}

// The reference for the exact tests: the test pattern is encoded as a one-bit PCX, decoded, and
// turned into lines once. It takes the one-bit path and not the import, so an error in the import
// cannot change both sides of a comparison.
const std::vector<std::string>& patternLines() {
    static const std::vector<std::string> lines = [] {
        static bool dark[kWidth][kHeight];
        for (int x = 0; x < kWidth; ++x) {
            for (int y = 0; y < kHeight; ++y) {
                dark[x][y] = patternDark(x, y);
            }
        }
        ImageStore store;
        // Takes what decodePcx reports while reading; it is dropped here, as linesOf starts with a
        // fresh memo.
        LineMemo memo;
        decodePcx(test::pcxHeader() + test::encodePoints(dark), store, memo);
        return linesOf(store);
    }();
    return lines;
}

// The pictures of make-pictures.py, made once for all tests.
const std::string& pictures() {
    static const std::string dir = [] {
        const std::string d = test::scratchDir("import-pictures");
        const test::ProcessResult r =
            test::runProcess({TAMRILO_TEST_DATA "/../import/make-pictures.py", d});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return d;
    }();
    return dir;
}

// Lists the generated files by the start of their names. Calling pictures() here makes them first
// if no test has done so yet.
std::vector<std::string> picturesStartingWith(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pictures())) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test that does not scan the rest of the name.
        if (name.rfind(prefix, 0) == 0) {
            names.push_back(name);
        }
    }
    // A directory is listed in no particular order; sorting makes the order of the cases the same
    // in every run.
    std::sort(names.begin(), names.end());
    return names;
}

// Points that are already pure black or white have to come out the same in each of these, so the
// tests on exact pictures run through them all.
constexpr Dither kDithers[] = {Dither::FloydSteinberg, Dither::Atkinson, Dither::Ordered,
                               Dither::Threshold};

// Counts the points that are not as the pattern has them; each comparison adds 0 or 1, so the
// result lies between 0 and 7680.
int differingPoints(const ImageStore& store) {
    int n = 0;
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            n += store.DPunkt[x][y] != patternDark(x, y);
        }
    }
    return n;
}

TEST(Import, EveryFormatAndEnlargementGivesTheLinesOfTheOneBitPcx) {
    const std::vector<std::string> names = picturesStartingWith("exact-");
    // With no files the loop would check nothing and the test would pass, so the number of files
    // is required first.
    ASSERT_GE(names.size(), 30u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const ScaledPicture picture = scalePictureFile(pictures() + "/" + name, Fit::Contain);
        ASSERT_TRUE(picture.ok()) << picture.error;
        EXPECT_TRUE(picture.warnings.empty());
        // One scaled picture serves eight renderings, two tones by four ditherings. Rendering
        // takes it as const, so no round can affect the next.
        for (Tone tone : {Tone::Linear, Tone::Srgb}) {
            for (Dither dither : kDithers) {
                SCOPED_TRACE(static_cast<int>(dither));
                ImageStore store;
                renderOneBit(picture, {Fit::Contain, dither, 128, false, tone}, store);
                EXPECT_EQ(linesOf(store), patternLines());
            }
        }
    }
}

TEST(Import, LossyJpegHeicAndAvifDifferInAtMostOnePercentOfThePoints) {
    const std::vector<std::string> names = picturesStartingWith("near-");
    ASSERT_EQ(names.size(), 6u);  // JPEG in four layouts, HEIC and AVIF
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const ScaledPicture picture = scalePictureFile(pictures() + "/" + name, Fit::Contain);
        ASSERT_TRUE(picture.ok()) << picture.error;
        for (Dither dither : kDithers) {
            ImageStore store;
            renderOneBit(picture, {Fit::Contain, dither, 128, false}, store);
            // The limit is 7680 / 100 = 76 points, for each dithering on its own.
            EXPECT_LE(differingPoints(store), kWidth * kHeight / 100);
        }
    }
}

TEST(Import, FormatIsToldFromTheContent) {
    // Passes at most the first 128 bytes, the length of a PCX header, so the kind has to be told
    // from the start of a file without the picture data.
    const auto kindOf = [](const std::string& name) {
        const std::string data = test::readText(pictures() + "/" + name);
        return classifyPicture({reinterpret_cast<const std::uint8_t*>(data.data()),
                                std::min<std::size_t>(data.size(), 128)});
    };
    for (const std::string& name : picturesStartingWith("exact-")) {
        EXPECT_EQ(kindOf(name), PictureKind::Import) << name;
    }
    test::Bytes oneBit = test::pcxHeader(5, 40);
    // Bytes 8 and 9 of a PCX header hold the last column, low byte first: 0x013F = 319, which
    // makes 320 points, in keeping with the 40 bytes a row given above.
    oneBit[8] = 0x3F;  // 320 points wide: still the one-bit path
    oneBit[9] = 0x01;
    EXPECT_EQ(classifyPicture(oneBit), PictureKind::OneBitPcx);
    EXPECT_EQ(classifyPicture(test::pcxHeader(5, 240, 8)), PictureKind::Import);
    EXPECT_EQ(classifyPicture(test::pcxHeader(5, 30, 3)), PictureKind::Unknown);
    EXPECT_EQ(classifyPicture(test::bytes({'P', '9', '\n'})), PictureKind::Unknown);
    // Empty input has not even a first byte to look at and must still give an answer.
    EXPECT_EQ(classifyPicture({}), PictureKind::Unknown);
}

// One damaged or unusual file with the outcome expected: imported tells whether a picture still
// comes out of it, perhaps with a warning.
struct BadCase {
    const char* name;
    bool imported;
    std::string says;  // part of the error, or of the warning when imported
};

TEST(Import, BadAndUnusualFilesImportOrGiveAClearMessage) {
    // Some cases separate two limits. 1000001 × 1 is far below 50.331.648 points but over the
    // 1.000.000 allowed for a side, so it is refused; 65535 × 1 keeps within both and is imported.
    const BadCase cases[] = {
        {"bad-truncated.png", false, "PNG-Bild kann nicht dekodiert werden: die Datei endet"},
        {"bad-crc.png", false,
         "PNG-Bild kann nicht dekodiert werden: die Prüfsumme von IHDR stimmt nicht"},
        {"bad-truncated.jpg", true, "Die JPEG-Daten sind nicht vollständig"},
        {"bad-truncated.gif", true, "Die GIF-Daten sind nicht vollständig"},
        {"bad-truncated-rle.bmp", true,
         "Die BMP-Daten sind nicht vollständig (die RLE-Daten enden in Zeile 1)"},
        {"bad-zero-width.png", false, "PNG-Bild kann nicht dekodiert werden"},
        {"bad-zero-height.bmp", false, "240 × 0 Punkte groß und damit leer"},
        {"bad-huge.png", false, "1000000 × 1000000 = 1.000.000.000.000 Punkte; erlaubt sind"},
        {"bad-wide.png", false,
         "PNG-Bild wird nicht gelesen: 1000001 × 1 = 1.000.001 Punkte; erlaubt sind höchstens "
         "50.331.648 Punkte und 1.000.000 Punkte je Seite."},
        {"bad-huge.pgm", false, "PGM-Bild wird nicht gelesen"},
        {"bad-huge.gif", false, "GIF-Bild wird nicht gelesen: 65535 × 65535"},
        {"bad-huge.jpg", false, "progressives JPEG von 65000 × 65000 Punkten bräuchte"},
        {"bad-exif.jpg", true,
         "Der EXIF-Block ist beschädigt (das Verzeichnis liegt hinter dem Ende); das Bild wird "
         "gezeigt, wie es gespeichert ist."},
        {"bad-profile.jpg", true,
         "Das eingebettete Farbprofil kann nicht gelesen werden; das Bild gilt als sRGB."},
        {"bad-profile-piece.jpg", true,
         "Das eingebettete Farbprofil ist unvollständig; das Bild gilt als sRGB."},
        {"odd-1x1.png", true, ""},
        {"odd-65535x1.png", true, ""},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaledPicture picture = scalePictureFile(pictures() + "/" + c.name, Fit::Contain);
        EXPECT_EQ(picture.ok(), c.imported) << picture.error;
        // Error and warnings are joined, so one search serves refused and imported files alike;
        // which of the two it was is settled by the check of ok() above.
        std::string said = picture.error;
        for (const std::string& w : picture.warnings) {
            said += w;
        }
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        for (float v : picture.grey) {
            // Holds for refused files too: whatever the reader did before it gave up, the grey
            // values must be in range. Written this way round, the condition also fails for NaN,
            // which compares false with everything.
            ASSERT_TRUE(v >= 0.0f && v <= 255.0f);
        }
    }
}

// Renders with a plain threshold, where each point depends on its own grey and no error is spread
// to its neighbours, so that the counts of two similar pictures can be compared.
int darkPoints(const ScaledPicture& picture) {
    ImageStore store;
    renderOneBit(picture, {Fit::Contain, Dither::Threshold, 128, false}, store);
    int n = 0;
    // The outer index of DPunkt is x, so each element is one column of 32 points.
    for (const auto& column : store.DPunkt) {
        n += std::count(std::begin(column), std::end(column), true);
    }
    return n;
}

TEST(Import, JpegCutBeforeAMarkerWarns) {
    // The data end where a marker follows: libjpeg says the segment ended early, not the file.
    for (const char* name : {"near-q100.jpg", "near-progressive.jpg"}) {
        SCOPED_TRACE(name);
        const std::string whole = test::readText(pictures() + "/" + name);
        // Keeps the first 70 percent of the bytes and appends FF D9, the JPEG end-of-image marker.
        // The decoder thus meets a proper end too early and not a file that simply stops.
        std::string cut = whole.substr(0, whole.size() * 7 / 10) + "\xff\xd9";
        const ScaledPicture picture =
            scalePictureBytes(test::Bytes(cut.begin(), cut.end()), Fit::Contain);
        ASSERT_TRUE(picture.ok()) << picture.error;
        // Exactly one warning: a message for every damaged place or row would fail here.
        ASSERT_EQ(picture.warnings.size(), 1u);
        EXPECT_NE(picture.warnings[0].find("Die JPEG-Daten sind nicht vollständig"),
                  std::string::npos);
    }
}

// A PNG chunk with its CRC, for headers made in the test.
test::Bytes pngChunk(const char* kind, const test::Bytes& body) {
    // Kind and body are put together first because the checksum of a PNG chunk covers both, but
    // not the length in front of them.
    test::Bytes typed(kind, kind + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : typed) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) {
            // 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    crc = ~crc;
    const auto be32 = [](std::uint32_t v) {
        // PNG stores its numbers with the high byte first: a body of 13 bytes gives 0, 0, 0, 13.
        return test::bytes({int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)});
    };
    // The length counts the body alone, without the four letters of the kind or the checksum.
    test::Bytes out = be32(static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), typed.begin(), typed.end());
    const test::Bytes tail = be32(crc);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// The same header is tried with two depths. 4097 × 4096 = 16.781.312 points is just above
// 16.777.216, so the limit for 16 bits has to refuse it, and the 8-bit picture must not get that
// message.
TEST(Import, SixteenBitPngsHaveALimitOfTheirOwn) {
    for (const auto& [depth, refused] : {std::pair{16, true}, std::pair{8, false}}) {
        SCOPED_TRACE(depth);
        // 4097 x 4096 grey: above the limit for 16 bits a sample, within it for 8.
        const test::Bytes ihdr = test::bytes({0, 0, 0x10, 0x01, 0, 0, 0x10, 0, depth, 0, 0, 0, 0});
        test::Bytes png = test::bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
        // IDAT is left empty, since the size and depth in IHDR are enough to decide about the
        // limit. The 8-bit file may therefore fail for another reason; the test asks only whether
        // the 16-bit message is there.
        for (const test::Bytes& c :
             {pngChunk("IHDR", ihdr), pngChunk("IDAT", {}), pngChunk("IEND", {})}) {
            png.insert(png.end(), c.begin(), c.end());
        }
        const ScaledPicture picture = scalePictureBytes(png, Fit::Contain);
        const std::string said =
            picture.error + (picture.warnings.empty() ? "" : picture.warnings[0]);
        EXPECT_EQ(said.find("mit 16 Bit je Wert; erlaubt sind davon höchstens 16.777.216") !=
                      std::string::npos,
                  refused)
            << said;
    }
}

TEST(Import, ScalerTakesRowNumbersUpToTheTopOfTheRange) {
    // A source of 4 × 4 has the rows 0 to 3. Row 4 is the first one beyond it, and 0xFFFFFFFF is
    // the number where adding one would wrap round to 0.
    AreaScaler scaler(4, 4, placeColumns(4, 4, Fit::Contain, kPcE500),
                      placeRows(4, 4, Fit::Contain, kPcE500), kPcE500);
    const Shade dark[4] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    scaler.addRow(0xFFFFFFFFu, dark, 4);  // beyond the picture: dropped, never read past a table
    scaler.addRow(4, dark, 4);
    std::array<float, kMaxPoints> code{};
    std::array<float, kMaxPoints> light{};
    scaler.finish(code, light);
    // Both arrays start at zero, so a smallest value of 255 shows two things: finish wrote every
    // point, and none of the dark rows left a trace.
    EXPECT_EQ(*std::min_element(code.begin(), code.end()), 255.0f);
    EXPECT_EQ(*std::min_element(light.begin(), light.end()), 255.0f);
}

TEST(Import, CutProgressiveJpegKeepsItsRowsWithAWarning) {
    // libjpeg reads a progressive file whole before the first row: an end there must not stop
    // the rows after the first.
    const ScaledPicture whole =
        scalePictureFile(pictures() + "/near-progressive.jpg", Fit::Contain);
    const ScaledPicture cut =
        scalePictureFile(pictures() + "/bad-cut-progressive.jpg", Fit::Contain);
    ASSERT_TRUE(whole.ok()) << whole.error;
    ASSERT_TRUE(cut.ok()) << cut.error;
    ASSERT_EQ(cut.warnings.size(), 1u);
    EXPECT_NE(cut.warnings[0].find("Die JPEG-Daten sind nicht vollständig"), std::string::npos)
        << cut.warnings[0];
    // The cut picture may differ by a tenth from the whole one: with 1000 dark points in the
    // whole, 900 to 1100 are accepted. If the rows after the first were lost, the count would be
    // far off.
    EXPECT_GE(darkPoints(cut), darkPoints(whole) * 9 / 10);
    EXPECT_LE(darkPoints(cut), darkPoints(whole) * 11 / 10);
}

TEST(Import, CutNetpbmAndColourPcxNameTheRowTheDataEndIn) {
    auto text = [](const std::string& t) { return test::Bytes(t.begin(), t.end()); };
    // The row named is the first one not complete. In the plain PBM, 4 wide, six values fill row 1
    // and half of row 2; in the raw PBM, one byte a row, two bytes fill two rows, so the data end
    // in row 3.
    const struct {
        const char* name;
        test::Bytes data;
        const char* says;
    } cases[] = {
        {"plain PBM", text("P1\n4 3\n1 0 1 0\n0 1"), "(die Daten enden in Zeile 2)"},
        {"plain PGM", text("P2\n2 3\n255\n0 0 0 0\n0"), "(die Daten enden in Zeile 3)"},
        {"raw PBM", text("P4\n8 3\n") + test::bytes({0x55, 0xAA}), "(die Daten enden in Zeile 3)"},
        {"raw PGM", text("P5\n2 3\n255\n") + test::bytes({0, 0, 0}),
         "(die Daten enden in Zeile 2)"},
        {"PCX, between runs", test::pcxHeader(5, 240, 8) + test::Bytes(960, 0),
         "(die Bilddaten enden in Zeile 5)"},
        {"PCX, in a run", test::pcxHeader(5, 240, 8) + test::Bytes(240, 0) + test::bytes({0xC5}),
         "(die Bilddaten enden in Zeile 2)"},
    };
    // For the PCX cases, 960 bytes at 240 a row are four rows, so row 5 is missing. In the other,
    // 0xC5 announces a run of five whose value never comes, just after row 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaledPicture picture = scalePictureBytes(c.data, Fit::Contain);
        // Data that end early still give a picture; the place where they end is only a warning.
        ASSERT_TRUE(picture.ok()) << picture.error;
        std::string said;
        for (const std::string& w : picture.warnings) {
            said += w;
        }
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

// Each message must quote the number as it stands in the file, even one that does not fit the type
// it is meant for. 4294967296 is one more than 32 bits can hold, so a reader that wrapped round
// would see a width of 0.
TEST(Import, NetpbmMessagesNameWhatIsWrong) {
    auto text = [](const std::string& t) { return test::Bytes(t.begin(), t.end()); };
    const struct {
        const char* name;
        test::Bytes data;
        const char* says;  // part of the error, or of the warning when kept
    } cases[] = {
        {"plain sample above the maximum", text("P2\n2 2\n255\n0 70000 0 0"),
         "PGM-Bild kann nicht dekodiert werden: in Zeile 1 ist der Wert »70000« größer als der "
         "Höchstwert 255"},
        {"in the second row", text("P2\n2 2\n255\n0 0\n0 300"),
         "(in Zeile 2 ist der Wert »300« größer als der Höchstwert 255)"},
        {"raw sample above the maximum", text("P5\n2 1\n100\n") + test::bytes({50, 200}),
         "in Zeile 1 ist der Wert 200 größer als der Höchstwert 100"},
        {"width too large, quoted whole", text("P5\n4294967296 1\n255\n"),
         "die Breite »4294967296« ist größer als 4294967295"},
        {"PAM width too large", text("P7\nWIDTH 99999999999\nHEIGHT 1\n"),
         "WIDTH »99999999999« ist größer als 4294967295"},
        {"a number too long to be one, cut", text("P5\n1 " + std::string(40, '7') + "\n255\n"),
         "die Höhe »7777777777777777777…« ist größer als 4294967295"},
        {"maximum too large", text("P5\n1 1\n65536\n"),
         "der Höchstwert »65536« ist größer als 65535"},
        {"maximum missing", text("P5\n1 1\n"), "der Höchstwert fehlt im Kopf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaledPicture picture = scalePictureBytes(c.data, Fit::Contain);
        // The cases do not state whether a picture was kept, so the text is looked for in the
        // error and the warnings together.
        std::string said = picture.error;
        for (const std::string& w : picture.warnings) {
            said += w;
        }
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

// A black-and-white picture as RGBA points.
std::vector<std::uint8_t> rgbaOf(std::uint32_t w, std::uint32_t h, auto dark) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Points are appended row by row, with equal red, green and blue and full opacity, so
            // neither colour conversion nor a background can alter the black and white.
            const std::uint8_t v = dark(x, y) ? 0 : 255;
            out.insert(out.end(), {v, v, v, 255});
        }
    }
    return out;
}

// The fit is taken from the picture itself, so the options cannot disagree with the way it was
// scaled.
ImageStore rendered(const ScaledPicture& picture, Dither dither = Dither::FloydSteinberg) {
    ImageStore store;
    renderOneBit(picture, {picture.fit, dither, 128, false}, store);
    return store;
}

TEST(Import, NoneCentresASmallPicturePointForPoint) {
    // An irregular pattern, so that a picture moved by a single point or mirrored does not match
    // by chance.
    auto noise = [](std::uint32_t x, std::uint32_t y) { return (x * 7 + y * 13 + x * y) % 5 < 2; };
    for (const auto& [w, h] : {std::pair{100u, 20u}, std::pair{1u, 1u}, std::pair{239u, 31u}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const ScaledPicture picture = scaleRgba(rgbaOf(w, h, noise), w, h, "PNG", Fit::None);
        ASSERT_TRUE(picture.ok());
        for (Dither dither : kDithers) {
            const ImageStore store = rendered(picture, dither);
            // Half of the spare room, rounded down: 100 × 20 starts at column 70 and row 6. 239 ×
            // 31 starts at 0, 0, which leaves its one spare column at the right and its spare row
            // at the bottom.
            const int left = (kWidth - static_cast<int>(w)) / 2;
            const int top = (kHeight - static_cast<int>(h)) / 2;
            for (int x = 0; x < kWidth; ++x) {
                for (int y = 0; y < kHeight; ++y) {
                    const bool inside = x >= left && x < left + static_cast<int>(w) && y >= top &&
                                        y < top + static_cast<int>(h);
                    // The test for inside has to come first: left of or above the picture the
                    // differences are negative and would become huge numbers in the unsigned
                    // parameters of noise.
                    const bool expected = inside && noise(x - left, y - top);
                    ASSERT_EQ(store.DPunkt[x][y], expected) << x << "," << y;
                }
            }
        }
    }
}

// Dark rows of an all-black picture placed on the screen: {first dark row, rows, first
// dark column, columns}.
std::array<int, 4> darkArea(const ImageStore& store) {
    // The limits start beyond the opposite edges, so the first dark point sets all four. With no
    // dark point the sizes come out negative, which no expected area can match. Only the outer
    // bounds are found; light gaps within them do not show.
    int top = kHeight, bottom = -1, left = kWidth, right = -1;
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            if (store.DPunkt[x][y]) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
        }
    }
    return {top, bottom - top + 1, left, right - left + 1};
}

TEST(Import, FitsPlaceThePictureAsTheySay) {
    auto black = [](std::uint32_t, std::uint32_t) { return true; };
    // At 240 × 64, cover keeps the scale and cuts 16 rows above and below. Source rows 16 to 47
    // remain, of which 16 to 31 are dark: the upper 16 rows of the screen.
    auto topHalf = [](std::uint32_t, std::uint32_t y) { return y < 32; };
    // At 960 × 64, cover halves the picture to 480 × 32 and cuts 120 columns at each side. The
    // dark half was 240 columns wide after scaling, so 120 of them are left.
    auto leftHalf = [](std::uint32_t x, std::uint32_t) { return x < 480; };
    // For contain the smaller scale counts: 480 × 32 is halved to 240 × 16, with (32 - 16) / 2 = 8
    // light rows above. 64 × 64 becomes 32 × 32 and starts at column (240 - 32) / 2 = 104.
    const struct {
        const char* name;
        std::uint32_t w, h;
        // A plain function pointer is enough because the lambdas above capture nothing.
        bool (*dark)(std::uint32_t, std::uint32_t);
        Fit fit;
        std::array<int, 4> area;
    } cases[] = {
        {"wide, contain: light bands above and below",
         480,
         32,
         black,
         Fit::Contain,
         {8, 16, 0, 240}},
        {"tall, contain: light bands left and right",
         64,
         64,
         black,
         Fit::Contain,
         {0, 32, 104, 32}},
        {"tall, cover: cut above and below", 240, 64, topHalf, Fit::Cover, {0, 16, 0, 240}},
        {"wide, cover: cut at the sides", 960, 64, leftHalf, Fit::Cover, {0, 32, 0, 120}},
        {"small, stretch: the whole screen", 24, 4, black, Fit::Stretch, {0, 32, 0, 240}},
        {"large, none: its centre", 1000, 100, black, Fit::None, {0, 32, 0, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScaledPicture picture = scaleRgba(rgbaOf(c.w, c.h, c.dark), c.w, c.h, "PNG", c.fit);
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(darkArea(rendered(picture)), c.area);
    }
}

TEST(Import, RenderingsOfGreyKeepItsShareOfDarkPoints) {
    for (const float grey : {32.0f, 128.0f, 200.0f}) {
        ScaledPicture picture;
        // Fills in the scaled greys directly, so that only the rendering is tested and no file or
        // scaler takes part.
        picture.grey.fill(grey);
        for (Dither dither : {Dither::FloydSteinberg, Dither::Ordered}) {
            ImageStore store;
            renderOneBit(picture, {Fit::Contain, dither, 128, false, Tone::Srgb}, store);
            int dark = 0;
            for (const auto& column : store.DPunkt) {
                dark += std::count(std::begin(column), std::end(column), true);
            }
            // The share of dark points follows the grey code itself, here with Tone::Srgb: 32
            // gives 1 - 32 / 255 = 0.875, or about 6716 of the 7680 points, and 0.03 allows some
            // 230 either way.
            EXPECT_NEAR(dark / 7680.0, 1.0 - grey / 255.0, 0.03) << grey;
        }
        ImageStore plain;
        renderOneBit(picture, {Fit::Contain, Dither::Threshold, 129, false}, plain);
        ImageStore inverted;
        renderOneBit(picture, {Fit::Contain, Dither::Threshold, 129, true}, inverted);
        for (int x = 0; x < kWidth; ++x) {
            // A point is dark when its grey is below the threshold, so 128 is dark at 129. The
            // value 128 sits right at the edge to catch a rounding error.
            ASSERT_EQ(plain.DPunkt[x][0], grey < 129);
            ASSERT_NE(plain.DPunkt[x][5], inverted.DPunkt[x][5]);
        }
    }
}

TEST(Import, ReportNamesWhatWasReadAndDone) {
    ScaledPicture picture;
    picture.format = "PNG";
    picture.sourceWidth = 640;
    picture.sourceHeight = 480;
    // With default options the report names neither fit nor inversion. 240×32 is the whole screen,
    // not the area that a 640 × 480 picture fills on it.
    EXPECT_EQ(importReport(picture, {}), "PNG 640×480 → 240×32, Floyd-Steinberg gleichmäßig");
    picture.fit = Fit::Cover;
    EXPECT_EQ(importReport(picture, {Fit::Cover, Dither::Threshold, 100, true}),
              "PNG 640×480 → 240×32 (Füllen), Schwelle 100, umgekehrt");
}

TEST(Import, WrittenPcxReadsBackToTheSamePoints) {
    ImageStore store;
    for (std::size_t k = 0; k < kPictureBytes; ++k) {
        // PCX marks a run by the two top bits of a byte, so a picture byte from 0xC0 up has to be
        // written as a run of one. Adding k / 30 shifts the sequence from row to row.
        store.B[k] = static_cast<std::uint8_t>(k * 37 + k / 30);  // every byte value, 0xC0 too
    }
    // The bytes were set directly, so the points have to be brought into line with them before the
    // store is encoded.
    rebuildPoints(store);
    ImageStore back;
    LineMemo memo;
    const PcxReport report = decodePcx(encodeOneBitPcx(store), back, memo);
    EXPECT_EQ(memo.lines(), std::vector<std::string>{"v5 Byte/Z.30"});
    EXPECT_TRUE(report.warnings().empty());
    // Only the 960 picture bytes are compared, as B is longer than the picture.
    EXPECT_TRUE(std::equal(store.B.begin(), store.B.begin() + kPictureBytes, back.B.begin()));
}

}  // namespace
}  // namespace tamrilo
