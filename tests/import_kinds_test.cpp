// Through the converter, every kind of picture in every shape: the lines draw the picture that
// --write-pcx writes, in the columns the form converts; known kinds that are not read, and a
// text file named like a picture, are refused by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PcxBuilder.h"
#include "Process.h"
#include "load/Load.h"

namespace tamrilo {
namespace {

using test::runProcess;

const std::string kConvert = TAMRILO_CONVERT;

// The static initialiser runs the generator script on the first call and later calls return the
// same directory. A failing script is reported only in the test that made this first call; the
// path is returned all the same, so later tests then fail on their missing files.
const std::string& pictures() {
    static const std::string dir = [] {
        const std::string d = test::scratchDir("import-kinds");
        const test::ProcessResult r =
            runProcess({TAMRILO_TEST_DATA "/../import/make-pictures.py", d});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return d;
    }();
    return dir;
}

// The points of the screen that --check draws from the lines, from its PBM (P4, 1 is dark).
std::vector<bool> checkedScreen(const std::string& basic) {
    const test::ProcessResult r = runProcess({kConvert, "--check", basic});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string head = "P4\n240 32\n";
    std::vector<bool> dark(kWidth * kHeight);
    // The length is compared before any point is read: 10 bytes of head and 960 of picture.
    // Anything else is reported as a failure and returned as an all-light screen, so the loop
    // below cannot index past the output.
    if (r.out.size() != head.size() + kPictureBytes || r.out.compare(0, head.size(), head) != 0) {
        ADD_FAILURE() << "no PBM of the screen";
        return dark;
    }
    // A P4 row of 240 points fills exactly 30 bytes with no padding, so one running number covers
    // the screen. Point n = 10 is in byte 1, shifted right by 7 - 2 = 5.
    for (int n = 0; n < kWidth * kHeight; ++n) {
        const auto byte = static_cast<std::uint8_t>(r.out[head.size() + n / 8]);
        dark[n] = (byte >> (7 - n % 8) & 1) != 0;
    }
    return dark;
}

// Makes 48 conversions: eight kinds, three shapes, each with and without --full-width. Two ways
// out of the converter are compared, the screen that --check draws from the lines and the PCX
// written beside them.
TEST(ImportKinds, EachKindAndShapeDrawsInTheColumnsTheFormConverts) {
    const std::string dir = test::scratchDir("import-kinds-run");
    for (const char* kind : {"png", "jpg", "gif", "bmp", "webp", "tif", "heic", "avif"}) {
        for (const char* shape : {"landscape", "portrait", "square"}) {
            for (const bool full : {false, true}) {
                const std::string name = std::string("shape-") + shape + "." + kind;
                SCOPED_TRACE(name + (full ? " full width" : ""));
                const std::string pcx = dir + "/out.pcx";
                const std::string basic = dir + "/out.bas";
                std::vector<std::string> call = {kConvert, "--write-pcx=" + pcx};
                if (full) {
                    call.push_back("--full-width");
                }
                call.push_back(pictures() + "/" + name);
                const test::ProcessResult r = runProcess(call);
                // Each round reuses out.pcx and out.bas, so a failed run has to end the test here;
                // otherwise the files of the round before could be compared.
                ASSERT_EQ(r.exitCode, 0) << r.err;
                EXPECT_NE(r.err.find(full ? "→ 240×32" : "→ 97×32"), std::string::npos) << r.err;
                test::writeFile(basic, test::Bytes(r.out.begin(), r.out.end()));
                const std::vector<bool> drawn = checkedScreen(basic);
                const std::string file = test::readText(pcx);
                // The bytes are passed as a view into the string, which therefore has to stay
                // alive and unchanged during the call.
                const LoadResult written =
                    loadOneBit({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()},
                               ImageStore{}, OutputForm{});
                // Without --full-width just the first 97 columns are compared with the lines; from
                // column 97 on the written picture must be light.
                const int columns = full ? kWidth : 97;
                int ink = 0;
                int differing = 0;
                for (int x = 0; x < kWidth; ++x) {
                    for (int y = 0; y < kHeight; ++y) {
                        const bool dark = written.picture.DPunkt[x][y];
                        if (x < columns) {
                            ink += dark ? 1 : 0;
                            // DPunkt is indexed by column first, while the drawn screen lies row
                            // by row.
                            differing += dark != drawn[y * kWidth + x] ? 1 : 0;
                        } else {
                            EXPECT_FALSE(dark) << x << "," << y << " beyond the area";
                        }
                    }
                }
                EXPECT_EQ(differing, 0);
                // Two blank pictures would agree as well, so more than 3104 / 10 = 310 dark points
                // are required, at either width.
                EXPECT_GT(ink, 97 * 32 / 10) << "the lines draw next to nothing";
            }
        }
    }
}

TEST(ImportKinds, KnownKindsThatAreNotReadAreRefusedByName) {
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"unread.psd", "eine PSD-Grafik"},     {"unread.pdf", "ein PDF-Dokument"},
        {"unread.svg", "eine SVG-Grafik"},     {"unread.jp2", "eine JPEG-2000-Grafik"},
        {"unread-text.png", "eine Textdatei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const test::ProcessResult r = runProcess({kConvert, pictures() + "/" + c.file});
        EXPECT_EQ(r.exitCode, 1);
        // Program lines go to standard output and messages to standard error, so a refusal must
        // leave the first one empty.
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find(std::string(c.file) + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("WebP, TIFF, HEIC, AVIF"), std::string::npos) << r.err;
        // A file of no known kind must not fall through to the PCX reader, whose message would
        // name the wrong format.
        EXPECT_EQ(r.err.find("PCX-Grafik"), std::string::npos) << "read as a PCX: " << r.err;
    }
    // Damaged files of the new kinds fail with their kind and the library's reason.
    for (const char* name : {"bad-truncated.webp", "bad-truncated.tif", "bad-truncated.heic"}) {
        SCOPED_TRACE(name);
        const test::ProcessResult r = runProcess({kConvert, pictures() + "/" + name});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("-Bild kann nicht dekodiert werden: "), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace tamrilo
