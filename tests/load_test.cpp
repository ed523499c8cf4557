// The load service's own paths: the report line in each form, a picture shown again in another
// form, and bytes handed in from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>

#include "PcxBuilder.h"
#include "codegen/GPrint.h"
#include "image/PcxFile.h"
#include "image/PcxReader.h"
#include "import/Import.h"
#include "load/Load.h"

namespace tamrilo {
namespace {

using test::operator+;

// Shared by the tests, but patternPcx() refills it in full with the same values on each call, so
// their order does not matter.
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
    // The report grows with what the file holds: the second byte gives the version, and the bytes
    // per line come much later in the header. Three bytes therefore give only "v3", and one byte
    // gives no report unless full width adds its own part. The BASIC lines come out in full either
    // way, 16 or 40.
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
        // A missing report leaves out its line altogether: 16 + 1 = 17 lines of text for the whole
        // file, 16 for the single byte.
        EXPECT_EQ(r.text().size(), c.lines + (c.report ? 1 : 0));
    }
}

TEST(Load, AShortFileKeepsThePointsItDoesNotSupply) {
    ImageStore before;
    before.B.fill(0x55);
    // B was filled directly, so the points have to be worked out from it again before the store
    // serves as the earlier picture.
    rebuildPoints(before);
    const test::Bytes header = test::pcxHeader();
    // 0xC2 has its two top bits set and so stands for a run of 2, here of 0x00. It fills bytes 0
    // and 1, the data ends, and byte 2 keeps the 0x55 from before.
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
    // One byte past the limit, padded with zeros. The padding is no PNG data, yet the failure
    // expected is the size, with the kind Unreadable and not Undecodable.
    png.resize(kMaxImportBytes + 1);
    const LoadFile big = takeLoadBytes(png);
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.failure->kind, FailureKind::Unreadable);
    EXPECT_EQ(big.failure->text, tooLargeReason(kMaxImportBytes));
}

TEST(Load, AnUndecodablePictureFailsWithItsReason) {
    // The signature is enough to recognise a PNG, but no chunk follows, so decoding has to fail
    // and the reason must name the kind of picture.
    const test::Bytes png = test::bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    const LoadResult r = loadBytes(png, ImportOptions{}, ImageStore{}, OutputForm{});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure->kind, FailureKind::Undecodable);
    EXPECT_NE(r.failure->text.find("PNG"), std::string::npos) << r.failure->text;
}

// A JPEG of SOI, then APP1 segments of the given payload sizes, then a frame header.
test::Bytes jpegWithSegments(const std::vector<std::size_t>& payloads, int width, int height) {
    test::Bytes out = test::bytes({0xFF, 0xD8});
    const auto add = [&out](const test::Bytes& part) {
        out.insert(out.end(), part.begin(), part.end());
    };
    for (const std::size_t payload : payloads) {
        // The length field counts its own two bytes but not the marker. A payload of 60000 gives
        // 60002, written high byte first as 0xEA 0x62; 65533 is the largest payload that fits,
        // giving 0xFFFF.
        const std::size_t length = payload + 2;
        add(test::bytes({0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                         static_cast<std::uint8_t>(length & 0xFF)}));
        // The filler holds no 0xFF, so nothing inside a segment can be taken for a marker.
        out.resize(out.size() + payload, 0x45);
    }
    // The frame header's length of 11 is made up of the length itself (2), the precision (1),
    // height and then width (4), the component count (1) and one component (3). No image data
    // follows, so the file serves only code that stops at the header.
    add(test::bytes({0xFF, 0xC0, 0, 11, 8, static_cast<std::uint8_t>(height >> 8),
                     static_cast<std::uint8_t>(height & 0xFF),
                     static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width & 0xFF),
                     1, 1, 0x11, 0}));
    return out;
}

// A large file is refused from its JPEG frame header before it is read, also where a phone's
// EXIF or a long colour profile puts that header far beyond the first bytes.
TEST(Load, ALargeJpegIsRefusedFromItsFrameHeaderWhereverItLies) {
    const std::string dir = test::scratchDir("load-jpeg-head");
    const std::vector<std::size_t> profile(20, 65533);
    struct Case {
        const char* name;
        std::vector<std::size_t> segments;
        int width;
        int height;
        bool refused;
    };
    const Case cases[] = {
        {"in the first bytes", {16}, 65500, 65500, true},
        {"after an EXIF of 60 KB", {60000}, 65500, 65500, true},
        {"after EXIF, XMP and a profile in 20 parts",
         [&] {
             // These parts are APP1 filler too, and only their sizes matter. With four bytes of
             // marker and length for each, the frame header lies about 1.35 MB into the file.
             std::vector<std::size_t> all = {30000, 8000};
             all.insert(all.end(), profile.begin(), profile.end());
             return all;
         }(),
         65500, 65500, true},
        {"a photo's size after an EXIF of 60 KB", {60000}, 6000, 4000, false},
    };
    constexpr std::uintmax_t kFileSize = 20u << 20;  // above the size checked from the header
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/bild.jpg";
        test::writeFile(path, jpegWithSegments(c.segments, c.width, c.height));
        std::filesystem::resize_file(path, kFileSize);  // sparse: costs no disk
        const LoadFile file = readLoadFile(path);
        if (c.refused) {
            ASSERT_FALSE(file.ok());
            EXPECT_EQ(file.failure->kind, FailureKind::Undecodable);
            EXPECT_NE(file.failure->text.find("JPEG-Bild wird nicht gelesen: 65500 × 65500"),
                      std::string::npos)
                << file.failure->text;
            EXPECT_TRUE(file.bytes.empty());
        } else {
            ASSERT_TRUE(file.ok()) << file.failure->text;
            EXPECT_EQ(file.bytes.size(), kFileSize);
        }
    }
}

// The walk reads only the segments' markers and lengths, and gives up after a bounded number
// of them, leaving a file of countless tiny segments to its decoder.
TEST(Load, TheWalkToAJpegFrameHeaderReadsLittleAndEnds) {
    for (const std::size_t segments : {std::size_t{30}, std::size_t{5000}}) {
        SCOPED_TRACE(segments);
        const test::Bytes jpeg =
            jpegWithSegments(std::vector<std::size_t>(segments, 1000), 65500, 65500);
        std::size_t reads = 0;
        std::size_t bytesRead = 0;
        // Plays the part of the file: a request is cut off at the end of the data, so it may yield
        // fewer bytes than asked or none, and what it gave is counted.
        const auto more = [&](std::uint64_t offset, std::size_t length) {
            ++reads;
            const std::size_t from = std::min<std::size_t>(offset, jpeg.size());
            const std::size_t to = std::min(from + length, jpeg.size());
            bytesRead += to - from;
            return std::vector<std::uint8_t>(jpeg.begin() + from, jpeg.begin() + to);
        };
        // first() needs at least kMaxPcxBytes bytes to be there; the smaller of the two files has
        // 2 + 30 * 1004 + 13 = 30135.
        const std::string why = headerRefusal(std::span(jpeg).first(kMaxPcxBytes), more);
        if (segments == 30) {
            EXPECT_NE(why.find("65500 × 65500"), std::string::npos) << why;
        } else {
            EXPECT_EQ(why, "");
        }
        // With 30 segments the walk may read 31 times, once for each and once for the frame
        // header. With 5000 the cap of 1024 applies, the header is not reached and the reason
        // stays empty.
        EXPECT_LE(reads, std::min<std::size_t>(segments + 1, 1024));
        // Nine bytes reach exactly to the end of the width: marker 2, length 2, precision 1,
        // height 2 and width 2.
        EXPECT_LE(bytesRead, 9 * reads);
    }
}

TEST(Failure, SystemReasonsAreGermanWhateverTheLocale) {
    EXPECT_EQ(systemReason(ENOENT), "Datei oder Verzeichnis nicht gefunden");
    EXPECT_EQ(systemReason(EACCES), "Keine Berechtigung");
    EXPECT_EQ(systemReason(EISDIR), "Ist ein Verzeichnis");
    // A number with no text of its own is still named, so the reason does not come out empty.
    EXPECT_EQ(systemReason(4242), "Systemfehler 4242");
}

}  // namespace
}  // namespace tamrilo
