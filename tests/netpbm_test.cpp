// Pictures written by an encoder that is not ours must decode to the points they were made of.
#include <gtest/gtest.h>

#include <fstream>

#include "CoreAsText.h"
#include "PcxBuilder.h"
#include "Process.h"
#include "image/PcxFile.h"
#include "image/PcxReader.h"

namespace tamrilo {
namespace {

using test::patternDark;

// Writes the shared test pattern as a plain PBM file, has ppmtopcx turn it into PCX and compares
// the decoded points with the pattern one by one. The inner block around the stream matters:
// leaving it flushes and closes the file before the tool reads it.
TEST(Netpbm, PpmtopcxPictureDecodesToItsSourcePoints) {
    const std::string dir = test::scratchDir("netpbm");
    const std::string pbm = dir + "/pattern.pbm";
    {
        std::ofstream out(pbm);
        out << "P1\n240 32\n";
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // In plain PBM a 1 is black, so a dark point is written as 1. A line break
                // replaces the blank after every 60th point, giving four text lines for each row
                // of 240.
                out << (patternDark(x, y) ? '1' : '0') << (x % 60 == 59 ? '\n' : ' ');
            }
        }
    }
    test::ProcessResult r;
    try {
        r = test::runProcess({"ppmtopcx"}, test::Stdin::File, pbm);
    } catch (const std::exception&) {
        FAIL() << "ppmtopcx (Debian package netpbm) is not installed";
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::uint8_t> pcx(r.out.begin(), r.out.end());

    ImageStore store;
    LineMemo memo;
    const PcxReport report = decodePcx(pcx, store, memo);
    EXPECT_EQ(memo.lines(), std::vector<std::string>{"v5 Byte/Z.30"});
    EXPECT_TRUE(report.warnings().empty());
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            ASSERT_EQ(store.DPunkt[x][y], patternDark(x, y)) << x << "," << y;
        }
    }
}

TEST(Netpbm, BundledExampleIsAWellFormedPicture) {
    const FileBytes file = readPictureFile(TAMRILO_EXAMPLES "/tamrilo.pcx");
    ASSERT_TRUE(file.ok()) << file.failure->text;
    ImageStore store;
    LineMemo memo;
    const PcxReport report = decodePcx(file.bytes, store, memo);
    EXPECT_EQ(memo.lines(), std::vector<std::string>{"v5 Byte/Z.30"});
    EXPECT_TRUE(report.warnings().empty());
    int dark = 0;
    for (auto& column : store.DPunkt) {
        for (bool p : column) {
            dark += p;
        }
    }
    EXPECT_GT(dark, 100);
    // The screen has 240 × 32 = 7680 points. If light and dark were swapped, a mostly light
    // picture would come out more than half dark and miss this bound.
    EXPECT_LT(dark, 7680 / 2);
}

}  // namespace
}  // namespace tamrilo
