// The core's side of lines shown as a picture, of files of BASIC lines and of what a send
// takes: which lines, what they draw, and how a line that cannot be taken is named.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PcxBuilder.h"
#include "codegen/OutputForm.h"
#include "image/PcxReader.h"
#include "load/BasicLines.h"
#include "screen/ShownLines.h"
#include "serial/Outgoing.h"

namespace tamrilo {
namespace {

// Packs the test pattern eight columns to a byte, with the leftmost column in the high bit. Only
// the packed bytes are written here. DPunkt, which the tests read and compare, is left to
// rebuildPoints, so that call has to come after the last byte is set.
ImageStore pattern() {
    ImageStore store;
    for (int y = 0; y < kHeight; ++y) {
        for (int k = 0; k < kBytesPerRow; ++k) {
            // Starts with all eight points light, and each dark point clears its bit. With only
            // columns 0 and 1 of the group dark, 0x80 and 0x40 go and 0x3F remains.
            unsigned byte = 255;
            for (int j = 0; j < 8; ++j) {
                if (test::patternDark(8 * k + j, y)) {
                    byte &= ~(0x80u >> j);
                }
            }
            store.B[kBytesPerRow * y + k] = static_cast<std::uint8_t>(byte);
        }
    }
    rebuildPoints(store);
    return store;
}

// DPunkt is compared as a whole, the bytes only up to kPictureBytes, so whatever lies behind them
// may differ. std::equal gets no end for b, so b must hold at least that many bytes.
bool samePicture(const ImageStore& a, const ImageStore& b) {
    return std::memcmp(a.DPunkt, b.DPunkt, sizeof a.DPunkt) == 0 &&
           std::equal(a.B.begin(), a.B.begin() + kPictureBytes, b.B.begin());
}

// `from` is an index into the lines, and the number of lines when nothing follows the last report.
// With reports at 0 and 2 the answer is 3. "Notiz" at index 2 has no line number and so counts as
// a report, which gives 3 of 3, while blank lines leave the answer at 1.
TEST(ShownLines, TheLinesAfterTheLastReportLine) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::size_t from;
    } cases[] = {
        {"no text", {}, 0},
        {"lines only", {"10 GPRINT 1;", "11 GPRINT 2;"}, 0},
        {"after the report", {"v5 Byte/Z.30", "10 GPRINT 1;"}, 1},
        {"the last of two loads", {"v5 Byte/Z.30", "10 GPRINT 1;", "v5 Byte/Z.30", "10 X"}, 3},
        {"an empty line is no report", {"v5", "10 GPRINT 1;", "", "  "}, 1},
        {"a note typed below", {"v5", "10 GPRINT 1;", "Notiz"}, 3},
        {"a line number after blanks", {"v5", "  10 GPRINT 1;"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(afterLastReport(c.lines), c.from);
    }
}

// A round trip: the picture becomes BASIC lines, and drawing these must give the same picture
// back. The forms in the loop cover the whole picture; the default form covers only part of it and
// is checked by single points.
TEST(ShownLines, EveryFormDrawsThePictureItWasMadeOf) {
    const ImageStore store = pattern();
    for (const OutputForm form : {OutputForm{true, false, false}, OutputForm{true, true, true}}) {
        const ShownLines shown = showLines(basicLines(store, form), 1);
        ASSERT_TRUE(shown.ok()) << shown.failure->text;
        EXPECT_TRUE(samePicture(shown.picture, store));
    }
    // Sixteen lines draw columns 0 to 96 only.
    const ShownLines sixteen = showLines(basicLines(store, OutputForm{}), 1);
    ASSERT_TRUE(sixteen.ok());
    EXPECT_EQ(sixteen.picture.DPunkt[96][20], store.DPunkt[96][20]);
    // Column 200 lies beyond what the sixteen lines reach, so it has to stay light in every row.
    for (int y = 0; y < kHeight; ++y) {
        EXPECT_FALSE(sixteen.picture.DPunkt[200][y]);
    }
}

TEST(ShownLines, ARefusedLineIsNamedByItsNumberAndNothingIsDrawn) {
    // The second argument is the number of the first line. The empty line is counted too: 18, 19
    // for the empty one, 20 for the misspelt one.
    const ShownLines shown = showLines({"10 GPRINT 255;", "", "11 GPRNT 1;"}, 18);
    ASSERT_FALSE(shown.ok());
    EXPECT_EQ(shown.failure->text.rfind("Zeile 20 („11 GPRNT 1;“): ", 0), 0u)
        << shown.failure->text;
    // The first line is valid by itself, yet nothing of it may remain in the picture once a later
    // line is refused.
    EXPECT_FALSE(shown.picture.DPunkt[0][0]);

    // Blank lines alone are a failure of their own, not an empty picture.
    const ShownLines none = showLines({"", " "}, 1);
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.failure->text.find("keine Zeilen"), std::string::npos);

    // Empty lines at the end are not taken along.
    const ShownLines trailing = showLines({"10 GPRINT 255;", "", ""}, 1);
    ASSERT_TRUE(trailing.ok());
    EXPECT_EQ(trailing.lines, std::vector<std::string>{"10 GPRINT 255;"});
}

TEST(BasicLinesFile, NamesAndLines) {
    for (const char* name : {"a.bas", "/x/y/A.BAS", "zeilen.Txt"}) {
        EXPECT_TRUE(isBasicLinesFile(name)) << name;
    }
    for (const char* name : {"a.pcx", "bas", "/x.bas/bild", "a.basic"}) {
        EXPECT_FALSE(isBasicLinesFile(name)) << name;
    }
    const ImageStore store = pattern();
    std::string text;
    for (const std::string& line : basicLines(store, OutputForm{true, false, false})) {
        text += line + "\r\n";
    }
    ImageStore before;
    before.FileName = "/tmp/zeilen.bas";
    const LoadResult result = loadBasicLines(test::Bytes(text.begin(), text.end()), before, {});
    ASSERT_TRUE(result.ok()) << result.failure->text;
    EXPECT_EQ(result.lines.size(), 40u);
    EXPECT_EQ(result.lines.front().back(), ';');  // without the CR
    EXPECT_FALSE(result.report);
    EXPECT_TRUE(samePicture(result.picture, store));
    EXPECT_EQ(result.picture.FileName, before.FileName);

    const std::string bad = "10 GPRINT 1;\n\nÄrger\n";
    const LoadResult refused = loadBasicLines(test::Bytes(bad.begin(), bad.end()), before, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure->text.rfind("Zeile 3 („Ärger“): ", 0), 0u) << refused.failure->text;
    EXPECT_TRUE(loadBasicLines({}, before, {}).failure);
}

// A file of lines runs on the model of the machine chosen: the PC-G850V's lines draw its
// screen, and the PC-E500's model refuses them (their rows lie below its screen).
TEST(BasicLinesFile, RunsOnTheChosenMachine) {
    // The points are set directly, and only within the PC-G850V's screen. The memcmp below covers
    // all of DPunkt, so a point drawn outside that screen fails the test as well.
    ImageStore store;
    store.machine = kPcG850V.id;
    for (int x = 0; x < kPcG850V.width; ++x) {
        for (int y = 0; y < kPcG850V.height; ++y) {
            store.DPunkt[x][y] = test::patternDark(x, y);
        }
    }
    const OutputForm g850{false, false, false, kPcG850V.id};
    std::string text;
    for (const std::string& line : basicLines(store, g850)) {
        text += line + "\n";
    }
    const test::Bytes bytes(text.begin(), text.end());
    const LoadResult shown = loadBasicLines(bytes, ImageStore{}, g850);
    ASSERT_TRUE(shown.ok()) << shown.failure->text;
    EXPECT_EQ(shown.picture.machine, kPcG850V.id);
    EXPECT_EQ(std::memcmp(shown.picture.DPunkt, store.DPunkt, sizeof store.DPunkt), 0);
    // The same bytes with only the form changed: the refusal comes from the machine chosen, not
    // from the lines.
    EXPECT_FALSE(loadBasicLines(bytes, ImageStore{}, OutputForm{}).ok());
}

TEST(OutgoingLines, WhatASendTakes) {
    const OutgoingLines plain = outgoingLines("10 GPRINT 1;\r\n\n11 GPRINT 2;3;", 1);
    EXPECT_TRUE(plain.sendable());
    EXPECT_EQ(plain.lines, (std::vector<std::string>{"10 GPRINT 1;", "11 GPRINT 2;3;"}));
    EXPECT_TRUE(plain.leftOut.empty());
    // Each line counts with its CR LF: 12 + 2 and 14 + 2, then one for the end byte, 31 in all.
    // The blank line between them adds nothing.
    EXPECT_EQ(plain.bytes, 14u + 16u + 1u);

    // A report line marked with the lines is left out, with a notice naming it.
    const OutgoingLines report = outgoingLines("v5 Byte/Z.30\n10 GPRINT 1;\n", 7);
    EXPECT_TRUE(report.sendable());
    EXPECT_EQ(report.lines, std::vector<std::string>{"10 GPRINT 1;"});
    ASSERT_EQ(report.leftOut.size(), 1u);
    EXPECT_EQ(report.leftOut[0].rfind("Zeile 7 („v5 Byte/Z.30“) ist keine BASIC-Zeile", 0), 0u);

    // What the machine cannot take stops the send, named by its line and character.
    const struct {
        const char* text;
        const char* refusal;
    } refused[] = {
        {"10 GPRINT 1;\n11 PRINT \"Grüße\"\n", "Zeile 2 („11 PRINT \"Grüße\"“) enthält „ü“"},
        {"10 GPRINT\t1;\n", "Zeile 1 („10 GPRINT\t1;“) enthält das Steuerzeichen 0x09"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        const OutgoingLines out = outgoingLines(c.text, 1);
        EXPECT_FALSE(out.sendable());
        // The refusal is dereferenced next, so the test must stop here if there is none. Only the
        // start of the text is compared; "ü" is named as a whole character, although it takes two
        // bytes in UTF-8.
        ASSERT_TRUE(out.refusal);
        EXPECT_EQ(out.refusal->rfind(c.refusal, 0), 0u) << *out.refusal;
    }
    // With the blank lines dropped nothing is left to send, and that is not sendable either.
    EXPECT_FALSE(outgoingLines("\n \n", 1).sendable());
}

}  // namespace
}  // namespace tamrilo
