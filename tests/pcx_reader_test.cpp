/*
 * Checks how decodePcx turns the bytes of a PCX file into the byte array B, the points in DPunkt,
 * a line in the memo and a report. The picture is 960 bytes, 30 for each of 32 rows, and a 1 bit
 * means a light point. The store and the memo are passed in and outlive a call, so a short file
 * leaves older bytes in place and each load adds its own memo line. Odd headers lead to warnings,
 * while the data is still decoded as if it were for the screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreAsText.h"
#include "PcxBuilder.h"
#include "image/PcxReader.h"

namespace tamrilo {
namespace {

using test::Bytes;
using test::bytes;
using test::pcxHeader;
using test::operator+;

Bytes repeat(std::size_t n, std::uint8_t value) {
    return Bytes(n, value);
}

// Cuts the header to its first n bytes to test files that end inside it. n should not exceed 128,
// as a larger value would append zeros.
Bytes headerPrefix(std::size_t n) {
    Bytes h = pcxHeader();
    h.resize(n);
    return h;
}

TEST(PcxReader, WorkedExamplesDecodeExactly) {
    ImageStore store;
    LineMemo memo;
    // 0xC3 is a run count of 3, so 0xFF is stored three times. 0x05 and 0x00 are below 0xC0 and
    // stand for themselves.
    decodePcx(pcxHeader() + bytes({0xC3, 0xFF, 0x05, 0x00}), store, memo);
    EXPECT_EQ(Bytes(store.B.begin(), store.B.begin() + 5), bytes({0xFF, 0xFF, 0xFF, 0x05, 0x00}));
    for (int x = 0; x < 24; ++x) {
        EXPECT_FALSE(store.DPunkt[x][0]) << x;
    }
    // Point 24 is the top bit of B[3]. 0x05 is 00000101 and a 0 bit is dark, so five dark points
    // are followed by light, dark, light; the 0x00 after it gives eight dark ones.
    const bool row0From24[16] = {1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(store.DPunkt[24 + k][0], row0From24[k]) << 24 + k;
    }
    ASSERT_EQ(memo.lines(), std::vector<std::string>{"v5 Byte/Z.30"});

    ImageStore second;
    LineMemo memo2;
    // 0xC0 would be a run of length zero, but it is stored as a plain byte. 0xC1 is a run of one,
    // so the 0x00 after it lands in B[1].
    decodePcx(pcxHeader() + bytes({0xC0, 0xC1, 0x00}), second, memo2);
    EXPECT_EQ(second.B[0], 0xC0);
    EXPECT_EQ(second.B[1], 0x00);
    EXPECT_FALSE(second.DPunkt[0][0]);
    EXPECT_FALSE(second.DPunkt[1][0]);
    EXPECT_TRUE(second.DPunkt[2][0]);
}

// One row of the table in readerCases. The fields are filled by position, so a new field has to be
// added to every row in the same place. pictureBytes counts the picture bytes this load stored, at
// most 960.
struct ReaderCase {
    const char* name;
    Bytes file;
    std::vector<std::string> memo;  // memo lines after a load into an empty memo
    int pictureBytes;
    bool runCutOff;
    bool notPcx;
    std::function<void(const ImageStore&)> check;  // B starts as 0x55 everywhere
};

void noCheck(const ImageStore&) {}

std::vector<ReaderCase> readerCases() {
    // Long enough to reach past the header. Byte 1 is 'P', which is 80, and byte 66 is 0xE7, which
    // is 231; that is where the memo line expected for this file comes from.
    Bytes png = bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + repeat(3000, 0xE7);
    Bytes wide = pcxHeader(5, 32);
    for (int n = 0; n < 32; ++n) {
        wide.push_back(static_cast<std::uint8_t>(n));  // first scan line: 0, 1, ..., 31
    }
    wide = wide + repeat(960, 0x00);
    // The shortest files probe where the header fields become readable. The version is the second
    // byte, so two bytes are enough for "v5", and the bytes per line start at offset 66, so it
    // takes 67 bytes to report them.
    return {
        {"empty", {}, {}, 0, false, false, [](const ImageStore& s) { EXPECT_EQ(s.B[0], 0x55); }},
        {"one byte", bytes({0x0A}), {}, 0, false, false, noCheck},
        {"two bytes", bytes({0x0A, 0x05}), {"v5"}, 0, false, false, noCheck},
        {"66 bytes", headerPrefix(66), {"v5"}, 0, false, false, noCheck},
        {"67 bytes", headerPrefix(67), {"v5 Byte/Z.30"}, 0, false, false, noCheck},
        {"header only (128 bytes)",
         pcxHeader(),
         {"v5 Byte/Z.30"},
         0,
         false,
         false,
         [](const ImageStore& s) { EXPECT_EQ(s.B[0], 0x55); }},
        {"129 bytes",
         pcxHeader() + bytes({0x12}),
         {"v5 Byte/Z.30"},
         1,
         false,
         false,
         [](const ImageStore& s) {
             EXPECT_EQ(s.B[0], 0x12);
             EXPECT_EQ(s.B[1], 0x55);
         }},
        {"0xC0 is a literal",
         pcxHeader() + bytes({0xC0}) + repeat(959, 0x00),
         {"v5 Byte/Z.30"},
         960,
         false,
         false,
         [](const ImageStore& s) { EXPECT_EQ(s.B[0], 0xC0); }},
        {"0xFF 0xAA stores 63 bytes",
         pcxHeader() + bytes({0xFF, 0xAA, 0x01}),
         {"v5 Byte/Z.30"},
         64,
         false,
         false,
         [](const ImageStore& s) {
             // 0xFF means 0xFF - 0xC0 = 63 copies, the longest run there is.
             for (int n = 0; n < 63; ++n) {
                 ASSERT_EQ(s.B[n], 0xAA) << n;
             }
             EXPECT_EQ(s.B[63], 0x01);
         }},
        {"run across index 960 stops reading",
         pcxHeader() + repeat(950, 0x11) + bytes({0xFF, 0x22, 0x33}),
         {"v5 Byte/Z.30"},
         960,
         false,
         false,
         [](const ImageStore& s) {
             EXPECT_EQ(s.B[949], 0x11);
             // The run of 63 starts at 950 and would end at 1012. It is stored up to and including
             // index 960, one place past the picture, so B must have at least 961 elements.
             for (int n = 950; n <= 960; ++n) {
                 ASSERT_EQ(s.B[n], 0x22) << n;
             }
         }},
        {"run ending at 960 leaves index 960",
         pcxHeader() + repeat(950, 0x11) + bytes({0xCA, 0x22, 0x33}),
         {"v5 Byte/Z.30"},
         960,
         false,
         false,
         [](const ImageStore& s) {
             // 0xCA is a run of ten and fills 950 to 959 exactly, so the extra place keeps its
             // starting value.
             EXPECT_EQ(s.B[959], 0x22);
             EXPECT_EQ(s.B[960], 0x55);
         }},
        {"run count as last byte is light",
         pcxHeader() + bytes({0x00, 0xC4}),
         {"v5 Byte/Z.30"},
         5,
         true,
         false,
         [](const ImageStore& s) {
             EXPECT_EQ(s.B[0], 0x00);
             // 0xC4 asks for four copies but the file has no value to go with it. 0xFF, which is
             // all light, is stored instead, and the four bytes count as picture bytes.
             for (int n = 1; n <= 4; ++n) {
                 ASSERT_EQ(s.B[n], 0xFF) << n;
             }
             EXPECT_EQ(s.B[5], 0x55);
         }},
        {"256 points wide comes out sheared",
         wide,
         {"v5 Byte/Z.32"},
         960,
         false,
         false,
         [](const ImageStore& s) {
             // The decoder takes 30 bytes for a row whatever the header says, so each 32-byte scan
             // line pushes the following rows two bytes further along.
             EXPECT_EQ(s.B[30], 30);  // row 1 starts with the last two bytes of line 0
             EXPECT_EQ(s.B[31], 31);
             EXPECT_EQ(s.B[32], 0);
         }},
        {"8 bits per point decodes bytes as points",
         pcxHeader(5, 240, 8) + repeat(960, 0x0F),
         {"v5 Byte/Z.240"},
         960,
         false,
         false,
         [](const ImageStore& s) {
             // 0x0F is 00001111, which makes four dark points and then four light ones, although
             // the header declares one byte per point.
             EXPECT_TRUE(s.DPunkt[0][0]);
             EXPECT_FALSE(s.DPunkt[4][0]);
         }},
        {"PNG renamed",
         png,
         {"v80 Byte/Z.231"},
         960,
         false,
         true,
         [](const ImageStore& s) { EXPECT_EQ(s.B[0], 0xE7); }},
        {"bytes after the picture are not read",
         pcxHeader() + repeat(960, 0x00) + bytes({0xC5}),
         {"v5 Byte/Z.30"},
         960,
         false,
         false,
         noCheck},
    };
}

TEST(PcxReader, TableOfFiles) {
    for (const ReaderCase& c : readerCases()) {
        SCOPED_TRACE(c.name);
        ImageStore store;
        // A recognisable filler shows which bytes a load left untouched.
        store.B.fill(0x55);
        LineMemo memo;
        const PcxReport r = decodePcx(c.file, store, memo);
        EXPECT_EQ(memo.lines(), c.memo);
        EXPECT_EQ(r.pictureBytes, c.pictureBytes);
        EXPECT_EQ(r.runCutOff, c.runCutOff);
        EXPECT_EQ(r.notPcx, c.notPcx);
        // Warnings are expected unless the picture is complete and the report raises none of its
        // flags. The last two flags are taken from the report itself, so this line checks only
        // that they agree with the warnings.
        EXPECT_EQ(r.warnings().empty(), c.pictureBytes == 960 && !c.runCutOff && !c.notPcx &&
                                            !r.otherBytesPerLine && !r.otherLayout);
        c.check(store);
        // Whatever the file held, the points agree with B.
        for (int x = 0; x < kWidth; ++x) {
            for (int y = 0; y < kHeight; ++y) {
                // The leftmost point sits in the top bit. For x = 10 and y = 1 this is bit 5 of
                // B[31]. The check also holds for the empty file, so the points are worked out
                // from B even when nothing was read.
                const bool bit = (store.B[30 * y + x / 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(store.DPunkt[x][y], !bit) << x << "," << y;
            }
        }
    }
}

TEST(PcxReader, NeverLooksBeyondTheLimit) {
    // All runs of length one: exactly the largest file the decoder can use.
    Bytes file = pcxHeader();
    // A run of one spends two file bytes on one picture byte, the most wasteful coding: 128 + 2 ×
    // 960 = 2048.
    for (int n = 0; n < 960; ++n) {
        file.push_back(0xC1);
        file.push_back(static_cast<std::uint8_t>(n));
    }
    ASSERT_EQ(file.size(), kMaxPcxBytes);
    ImageStore a;
    LineMemo memoA;
    decodePcx(file, a, memoA);
    file.push_back(0xC5);  // a further byte changes nothing
    ImageStore b;
    LineMemo memoB;
    decodePcx(file, b, memoB);
    EXPECT_EQ(a.B, b.B);
    // The cast keeps the low eight bits, so 959 becomes 191.
    EXPECT_EQ(a.B[959], static_cast<std::uint8_t>(959));
}

TEST(PcxReader, ShortFileKeepsTheTailOfTheEarlierPicture) {
    ImageStore store;
    LineMemo memo;
    decodePcx(pcxHeader() + repeat(960, 0xFF), store, memo);
    // The second file stores one byte, 0x00, which darkens points 0 to 7. Point 8 comes from B[1],
    // still 0xFF from the first load, and is therefore light.
    const PcxReport r = decodePcx(pcxHeader() + bytes({0x00}), store, memo);
    EXPECT_EQ(r.pictureBytes, 1);
    EXPECT_TRUE(store.DPunkt[0][0]);
    EXPECT_FALSE(store.DPunkt[8][0]);  // from the earlier picture
    ASSERT_EQ(r.warnings().size(), 1u);
    EXPECT_NE(r.warnings()[0].find("1 von 960"), std::string::npos);
}

TEST(PcxReader, ReportGoesOntoThisLoadsVersionLineNotTheUsersFirstLine) {
    ImageStore store;
    LineMemo memo;
    memo.appendLine("Mein eigener Text");
    decodePcx(pcxHeader(5, 30) + repeat(960, 0xFF), store, memo);
    // The same memo is used again, so this load must append its own line and leave both the user's
    // text and the first load's line as they are.
    decodePcx(pcxHeader(3, 32) + repeat(960, 0xFF), store, memo);
    EXPECT_EQ(memo.lines(),
              (std::vector<std::string>{"Mein eigener Text", "v5 Byte/Z.30", "v3 Byte/Z.32"}));
}

TEST(PcxReader, HeaderThatDoesNotDescribeTheScreenWarnsButChangesNothing) {
    const Bytes data = repeat(960, 0x5A);
    ImageStore plain;
    LineMemo plainMemo;
    decodePcx(pcxHeader() + data, plain, plainMemo);

    // The left edge is moved to 10 so that the width has to come from the difference of the edges.
    // For w = 320 the right edge is 329, stored as 0x49 and then 0x01. The bottom edge has only
    // its low byte set, so h may be at most 256.
    auto withWindow = [](int w, int h) {
        Bytes header = pcxHeader();
        header[4] = 10;  // Xmin
        header[8] = static_cast<std::uint8_t>((10 + w - 1) & 0xFF);
        header[9] = static_cast<std::uint8_t>((10 + w - 1) >> 8);
        header[10] = static_cast<std::uint8_t>(h - 1);
        return header;
    };
    Bytes lightDark = pcxHeader();
    // The palette starts at offset 16 with three bytes per colour, so colour 0 is bytes 16 to 18
    // and colour 1 is bytes 19 to 21.
    lightDark[16] = lightDark[17] = lightDark[18] = 0xFF;  // colour 0 white, colour 1 black
    Bytes darkLight = pcxHeader();
    darkLight[19] = darkLight[20] = darkLight[21] = 0xFF;  // as netpbm writes a usual picture
    auto withPlanes = [](std::uint8_t planes) {
        Bytes header = pcxHeader();
        header[65] = planes;
        return header;
    };
    // Each warning is searched for as part of the text, so a characteristic piece is enough. An
    // empty string means that no warning at all may appear.
    const struct {
        const char* name;
        Bytes header;
        std::string warning;  // empty: none
    } cases[] = {
        {"the screen", pcxHeader(), ""},
        {"the screen with a shifted window", withWindow(240, 32), ""},
        {"320 x 200", withWindow(320, 200), "Das Bildfenster im Kopf ist 320 × 200 Punkte groß"},
        {"240 x 33", withWindow(240, 33), "240 × 33 Punkte"},
        {"40 bytes per line", pcxHeader(5, 40), "Die Datei hat 40 Bytes je Zeile statt 30"},
        {"300 bytes per line", pcxHeader(5, 300), "300 Bytes je Zeile"},
        {"colour 0 light", lightDark, "Farbe 0 hell und Farbe 1 dunkel"},
        {"colour 0 dark", darkLight, ""},
        {"no plane", withPlanes(0), "1 Bit je Punkt in 0 Ebenen, eine Art, die hier nicht"},
        {"255 planes", withPlanes(255), "1 Bit je Punkt in 255 Ebenen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageStore store;
        LineMemo memo;
        const PcxReport r = decodePcx(c.header + data, store, memo);
        // Whatever the header says, the bytes must match those decoded with the plain header.
        EXPECT_EQ(store.B, plain.B);
        const std::vector<std::string> warnings = r.warnings();
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        }
    }
}

}  // namespace
}  // namespace tamrilo
