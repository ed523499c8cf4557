// The second machine beside the PC-E500: what the PC-G850V's BASIC takes of the lines, that
// every form's lines draw the picture on either machine, and its PCX files.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "PcxBuilder.h"
#include "codegen/OutputForm.h"
#include "image/PcxReader.h"
#include "import/Import.h"
#include "machine/Machine.h"
#include "screen/Screen.h"

namespace tamrilo {
namespace {

using test::operator+;

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\n";
    }
    return out;
}

using Dots = std::vector<std::pair<int, int>>;

// One program and what it should lead to. Where reasonHas is set the test stops before the dots,
// so dark is not looked at. The machine is held by reference and has to outlive the case.
struct ModelCase {
    const char* name;
    const Machine& machine;
    std::string text;
    std::string reasonHas;  // empty: accepted
    Dots dark;              // these dots, and no others, are dark afterwards
};

// The facts measured on the PC-G850V's ROM, and what the PC-E500 takes otherwise.
TEST(MachineModel, TakesWhatEachMachineTakes) {
    // The row given to GCURSOR is the lowest of the eight points, so (5,10) covers rows 3 to 10 of
    // column 5.
    Dots column5;
    for (int y = 3; y <= 10; ++y) {
        column5.push_back({5, y});
    }
    Dots band0Column0;
    for (int y = 0; y < 8; ++y) {
        band0Column0.push_back({0, y});
    }
    // 11 characters up to and including the opening quote, 242 digits and the closing quote make
    // 254. Two digits are one column, so 121 columns are drawn. The ";" added in a later case
    // makes 255, which is refused.
    const std::string longest = "10 GPRINT \"" + std::string(242, 'F') + "\"";  // 254
    // With the cursor at row 3, "FF" would cover rows -4 to 3, and only 0 to 3 are left. The
    // machines differ on GPRINT 255 followed by GPRINT 2: the PC-G850V replaces the column and
    // keeps point 1 alone, while the PC-E500 adds to it and all eight stay dark.
    const ModelCase cases[] = {
        {"cursor is the band's bottom", kPcG850V, "10 GCURSOR(5,10):GPRINT \"FF\"", "", column5},
        {"blank after GCURSOR and colon", kPcG850V, "10 GCURSOR (5,10): GPRINT \"FF\"", "",
         column5},
        {"GCURSOR on a line of its own", kPcG850V, "10 GCURSOR (5,10)\n20 GPRINT 255;", "",
         column5},
        {"decimal with ;", kPcG850V, "10 GPRINT 255;1;128;", "",
         [&] {
             // 255 darkens the whole of column 0, 1 is bit 0 and so row 0 of column 1, and 128 is
             // bit 7 and so row 7 of column 2.
             Dots d = band0Column0;
             d.push_back({1, 0});
             d.push_back({2, 7});
             return d;
         }()},
        {"; keeps the cursor across lines",
         kPcG850V,
         "10 GPRINT 1;\n20 GPRINT 2;",
         "",
         {{0, 0}, {1, 1}}},
        {"without ; the next GPRINT replaces column 0",
         kPcG850V,
         "10 GPRINT 255\n20 GPRINT 2",
         "",
         {{0, 1}}},
        {"above the band's bottom the column is clipped",
         kPcG850V,
         "10 GCURSOR (0,3):GPRINT \"FF\"",
         "",
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"columns past 143 are dropped, not wrapped",
         kPcG850V,
         "10 GCURSOR (142,7):GPRINT \"010101\"",
         "",
         {{142, 0}, {143, 0}}},
        {"an odd last digit is ignored", kPcG850V, "10 GPRINT \"FF1\"", "", band0Column0},
        {"an empty string draws nothing", kPcG850V, "10 GPRINT \"\"", "", {}},
        {"CLS puts the cursor at column 0, points 0 to 7",
         kPcG850V,
         "10 GCURSOR (50,30):GPRINT 1;\n20 CLS\n30 GPRINT 1;",
         "",
         {{0, 0}}},
        {"254 characters", kPcG850V, longest, "",
         [] {
             Dots d;
             for (int x = 0; x < 121; ++x) {
                 for (int y = 0; y < 8; ++y) {
                     d.push_back({x, y});
                 }
             }
             return d;
         }()},
        {"255 characters", kPcG850V, longest + ";", "die Zeile hat 255 Zeichen", {}},
        {"lower case", kPcG850V, "10 GPRINT \"ff\"", "kleine Hexadezimalziffer", {}},
        {"mixed case", kPcG850V, "10 GPRINT \"Ff\"", "kleine Hexadezimalziffer", {}},
        {"a space in the string", kPcG850V, "10 GPRINT \"F F\"", "keine Hexadezimalziffer", {}},
        {"GCURSOR without brackets",
         kPcG850V,
         "10 GCURSOR 10,20:GPRINT 1;",
         "nach GCURSOR fehlt „(“",
         {}},
        {"a row below the screen", kPcG850V, "10 GCURSOR (0,48):GPRINT 1;", "(0 bis 47)", {}},
        {"the PC-E500 takes lower case", kPcE500, "10 GPRINT \"ff\"", "", band0Column0},
        {"the PC-E500 wants the blank",
         kPcE500,
         "10 GCURSOR(5,10):GPRINT 1;",
         "keine Anweisung",
         {}},
        {"the PC-E500 draws over", kPcE500, "10 GPRINT 255\n20 GPRINT 2", "", band0Column0},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRun run = runLines(c.text, c.machine);
        // The size is checked before the reason, so even refused lines must leave a screen of the
        // machine's size.
        EXPECT_EQ(run.screen.width, c.machine.width);
        EXPECT_EQ(run.screen.height, c.machine.height);
        if (!c.reasonHas.empty()) {
            EXPECT_NE(run.reason().find(c.reasonHas), std::string::npos) << run.reason();
            continue;
        }
        ASSERT_TRUE(run.ok()) << run.reason();
        Screen want(c.machine);
        for (const auto& [x, y] : c.dark) {
            want.dots[y][x] = true;
        }
        EXPECT_EQ(run.screen, want);
    }
}

// The same seed gives the same picture with every library, because the standard fixes what mt19937
// yields and % is used in place of a distribution. The remainder is 0 to 99, so 0 percent is
// wholly light and 100 wholly dark. Only the points are set; a caller that needs B has to fill it.
ImageStore randomPicture(const Machine& m, unsigned seed, int darkPercent) {
    std::mt19937 random(seed);
    ImageStore store;
    store.machine = m.id;
    for (int x = 0; x < m.width; ++x) {
        for (int y = 0; y < m.height; ++y) {
            store.DPunkt[x][y] = static_cast<int>(random() % 100) < darkPercent;
        }
    }
    return store;
}

// Whatever the picture, every form's lines run on the machine's model and draw the columns
// they convert, and no line is longer than the machine takes.
TEST(MachineModel, EveryFormsLinesDrawThePictureOnEitherMachine) {
    for (const Machine* m : kMachines) {
        for (const auto& [seed, percent] : {std::pair{1u, 0}, {2u, 100}, {3u, 50}, {4u, 10}}) {
            const ImageStore store = randomPicture(*m, seed, percent);
            for (int bits = 0; bits < 8; ++bits) {
                // The three bits set the first three flags by position, so 0 to 7 go through each
                // combination: 5 sets the first and the third. A field added before the machine
                // would shift them.
                const OutputForm form{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, m->id};
                SCOPED_TRACE(std::string(m->name) + " seed " + std::to_string(seed) + " form " +
                             std::to_string(bits));
                const std::vector<std::string> lines = basicLines(store, form);
                for (const std::string& line : lines) {
                    // A longest line of 0 means that no limit is checked.
                    if (m->basic.longestLine != 0) {
                        EXPECT_LE(line.size(), m->basic.longestLine) << line;
                    }
                }
                const ScreenRun run = runLines(joined(lines), *m);
                ASSERT_TRUE(run.ok()) << run.badLine << ": " << run.reason();
                // waitLine counts from 1. A program ends with the line that waits for a key, so it
                // equals the number of lines; the other forms have no such line and give 0.
                EXPECT_EQ(run.waitLine, form.program ? lines.size() : 0u);
                const bool whole = form.fullWidth || !m->hasFullWidth();
                // Without full width only the default sections are drawn. lastColumn is itself
                // still drawn, hence the + 1. Beyond it the screen must stay light even where the
                // picture is dark.
                const int columns =
                    whole ? m->width : m->sections[m->defaultSections - 1].lastColumn + 1;
                for (int x = 0; x < m->width; ++x) {
                    for (int y = 0; y < m->height; ++y) {
                        ASSERT_EQ(run.screen.dark(x, y), x < columns && store.DPunkt[x][y])
                            << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(MachineModel, G850vLinesAreTheWholeScreenBandByBand) {
    const ImageStore dark = randomPicture(kPcG850V, 1, 100);
    const std::vector<std::string> lines = basicLines(dark, {.machine = MachineId::PcG850V});
    // 48 rows are six bands of eight, with three lines to each. Index 15 therefore opens the sixth
    // band, whose bottom row is 5 * 8 + 7 = 47, and has the number 10 + 15 = 25.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0].substr(0, 27), "10 GCURSOR (0,7):GPRINT 255");
    EXPECT_EQ(lines[1].substr(0, 13), "11 GPRINT 255");
    EXPECT_EQ(lines[17].substr(0, 13), "27 GPRINT 255");
    EXPECT_EQ(lines[15].substr(0, 28), "25 GCURSOR (0,47):GPRINT 255");
    const std::vector<std::string> hex =
        basicLines(dark, {.program = true, .hex = true, .machine = MachineId::PcG850V});
    EXPECT_EQ(hex.front(), "5 CLS");
    EXPECT_EQ(hex.back(), "90 IF INKEY$=\"\" THEN 90");
    // Two digits make a column, so 96 digits are 48 columns, a third of the 144. The index is 1
    // because CLS comes first.
    EXPECT_EQ(hex[1], "10 GCURSOR (0,7):GPRINT \"" + std::string(96, 'F') + "\";");
}

// The one-bit PCX of the PC-G850V reads back to the same points; a PC-E500 picture is read
// from its top left, cut, with the rest light and a warning that says so.
TEST(MachinePcx, G850vPicturesAreReadFromTheTopLeft) {
    ImageStore picture = randomPicture(kPcG850V, 7, 50);
    std::mt19937 random(7);
    for (int n = 0; n < kPcG850V.pictureBytes(); ++n) {
        picture.B[n] = static_cast<std::uint8_t>(random());
    }
    // The bytes just written do not match the random points, so the points are worked out again
    // from B before encoding.
    rebuildPoints(picture);
    const std::vector<std::uint8_t> file = encodeOneBitPcx(picture);
    // The header holds the last column and row, not the size, low byte first: 143 and 47. A row
    // takes 144 / 8 = 18 bytes.
    EXPECT_EQ(file[8] | file[9] << 8, 143);
    EXPECT_EQ(file[10] | file[11] << 8, 47);
    EXPECT_EQ(file[66], 18);
    ImageStore back;
    back.machine = MachineId::PcG850V;
    const PcxReport report = decodePcx(file, back);
    EXPECT_EQ(report.warnings(), std::vector<std::string>{});
    EXPECT_TRUE(std::equal(back.B.begin(), back.B.begin() + 864, picture.B.begin()));

    // Each of its 32 rows holds its number in its first byte.
    test::Bytes rows;
    for (int y = 0; y < 32; ++y) {
        // Row numbers up to 31 lie below 0xC0 and so stand for themselves. With the run of 29
        // zeros they make up the 30 bytes of a 240-point row.
        rows.push_back(static_cast<std::uint8_t>(y));
        rows.push_back(0xC0 + 29);
        rows.push_back(0x00);
    }
    ImageStore cut;
    cut.machine = MachineId::PcG850V;
    const PcxReport cutReport = decodePcx(test::pcxHeader() + rows, cut);
    for (int y = 0; y < 48; ++y) {
        SCOPED_TRACE(y);
        // Of each 30 bytes the first 18 are kept, so byte 17 still comes from the run of zeros.
        // Rows 32 to 47 have no source and are 0xFF, which is light.
        EXPECT_EQ(cut.B[18 * y], y < 32 ? y : 0xFF);
        EXPECT_EQ(cut.B[18 * y + 17], y < 32 ? 0x00 : 0xFF);
    }
    EXPECT_EQ(cutReport.warnings(),
              std::vector<std::string>{
                  "Das Bildfenster im Kopf ist 240 × 32 Punkte groß, nicht 144 × 48; es wird von "
                  "links oben gelesen, was darüber hinausgeht, fällt weg."});

    // A file that ends early says how much of its own picture it gave: 18 bytes of its first
    // row and 10 of its second.
    ImageStore partial;
    partial.machine = MachineId::PcG850V;
    // The run of 40 passes the end of the row: 30 bytes fill the first, of which 18 count, and 10
    // go to the second. That gives 28 of 18 * 32 = 576.
    const PcxReport partialReport =
        decodePcx(test::pcxHeader() + test::bytes({0xC0 + 40, 0x00}), partial);
    // The size warning comes first, so the one about the missing bytes is at index 1.
    ASSERT_EQ(partialReport.warnings().size(), 2u);
    EXPECT_NE(partialReport.warnings()[1].find("nur 28 von 576 Bildbytes"), std::string::npos);
}

}  // namespace
}  // namespace tamrilo
