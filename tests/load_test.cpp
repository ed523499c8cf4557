// The load service's own paths: the report line in each form, a picture shown again in another
// form, and bytes handed in from outside.
#include <gtest/gtest.h>

#include "PcxBuilder.h"
#include "codegen/GPrint.h"
#include "image/PcxFile.h"
#include "load/Load.h"

namespace tamrilo {
namespace {

using test::operator+;

bool gPattern[kWidth][kHeight];

test::Bytes patternPcx() {
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            gPattern[x][y] = test::patternDark(x, y);
        }
    }
    return test::pcxHeader() + test::encodePoints(gPattern);
}

TEST(Load, ReportLineInEachForm) {
    const OutputForm sixteen;
    OutputForm forty;
    forty.fullWidth = true;
    struct Case {
        const char* what;
        test::Bytes file;
        OutputForm form;
        std::optional<std::string> report;
        std::size_t lines;
    };
    const Case cases[] = {
        {"whole file", patternPcx(), sixteen, "v5 Byte/Z.30", 16},
        {"whole file, full width", patternPcx(), forty, "v5 Byte/Z.30, alle 240 Spalten", 40},
        {"ends before bytes per line", test::bytes({0x0A, 3, 1}), sixteen, "v3", 16},
        {"too short for a version", test::bytes({0x0A}), sixteen, std::nullopt, 16},
        {"too short, full width", test::bytes({0x0A}), forty, "alle 240 Spalten", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadResult r = loadOneBit(c.file, ImageStore{}, c.form);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.report, c.report);
        EXPECT_EQ(r.lines.size(), c.lines);
        EXPECT_EQ(r.text().size(), c.lines + (c.report ? 1 : 0));
    }
}

TEST(Load, AShortFileKeepsThePointsItDoesNotSupply) {
    ImageStore before;
    before.B.fill(0x55);
    rebuildPoints(before);
    const test::Bytes header = test::pcxHeader();
    const LoadResult r = loadOneBit(header + test::bytes({0xC2, 0x00}), before, OutputForm{});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.picture.B[0], 0x00);
    EXPECT_EQ(r.picture.B[1], 0x00);
    EXPECT_EQ(r.picture.B[2], 0x55);
    EXPECT_FALSE(r.warnings.empty());
}

TEST(Load, ShownAgainInAnotherFormAsAFreshLoadWouldBe) {
    const test::Bytes file = patternPcx();
    OutputForm forty;
    forty.fullWidth = true;
    const LoadResult sixteen = loadOneBit(file, ImageStore{}, OutputForm{});
    const LoadResult again = inForm(sixteen, forty);
    const LoadResult fresh = loadOneBit(file, ImageStore{}, forty);
    EXPECT_EQ(again.text(), fresh.text());
    EXPECT_EQ(inForm(again, OutputForm{}).text(), sixteen.text());
    // A file with no report line of its own gets the form's line, and loses it again.
    const LoadResult bare = loadOneBit(test::bytes({0x0A}), ImageStore{}, OutputForm{});
    EXPECT_EQ(inForm(bare, forty).report, std::optional<std::string>("alle 240 Spalten"));
    EXPECT_EQ(inForm(inForm(bare, forty), OutputForm{}).report, std::nullopt);
}

TEST(Load, BytesFromOutsideAreToldApartAndBounded) {
    const LoadFile pcx = takeLoadBytes(patternPcx());
    ASSERT_TRUE(pcx.ok());
    EXPECT_FALSE(pcx.needsImport);

    test::Bytes png = test::bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    png.resize(kMaxImportBytes + 1);
    const LoadFile big = takeLoadBytes(png);
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.failure->kind, FailureKind::Unreadable);
    EXPECT_EQ(big.failure->text, tooLargeReason(kMaxImportBytes));
}

TEST(Load, AnUndecodablePictureFailsWithItsReason) {
    const test::Bytes png = test::bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    const LoadResult r = loadBytes(png, ImportOptions{}, ImageStore{}, OutputForm{});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->kind, FailureKind::Undecodable);
    EXPECT_NE(r.failure->text.find("PNG"), std::string::npos) << r.failure->text;
}

TEST(Failure, SystemReasonsAreGermanWhateverTheLocale) {
    EXPECT_EQ(systemReason(ENOENT), "Datei oder Verzeichnis nicht gefunden");
    EXPECT_EQ(systemReason(EACCES), "Keine Berechtigung");
    EXPECT_EQ(systemReason(EISDIR), "Ist ein Verzeichnis");
    EXPECT_EQ(systemReason(4242), "Systemfehler 4242");
}

}  // namespace
}  // namespace tamrilo
