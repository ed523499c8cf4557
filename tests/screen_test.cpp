/*
 * Checks the way from picture to BASIC lines and back: the lines made from a picture are run by
 * runLines on a modelled screen of 240 by 32 dots, and the dots left there are compared with the
 * picture. One gathering of known pictures feeds both of these round trips, first for the plain
 * line makers and then for every output form. Small programs written by hand then pin down the
 * cursor rules, the reasons given for refused text, the wait for a key and the PBM output. Their
 * expected results are spelled out as literals, so they do not depend on the line makers.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "BadInputs.h"
#include "CoreAsText.h"
#include "E500Sizes.h"
#include "PcxBuilder.h"
#include "codegen/GPrint.h"
#include "codegen/OutputForm.h"
#include "image/PcxFile.h"
#include "image/PcxReader.h"
#include "screen/Screen.h"

namespace tamrilo {
namespace {

// Ends each line with a line feed, the last one too, so line n of the container is line n of the
// text that runLines counts. No lines give an empty text, which runs as an empty program.
template <typename Lines>
std::string joined(const Lines& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l + "\n";
    }
    return out;
}

// Empty when the screen shows the picture's columns below `columns` and nothing right of
// them; else the first dot that differs.
std::string differs(const Screen& screen, const ImageStore& store, int columns) {
    // The picture is indexed column first and scanned that way, so the dot reported is the topmost
    // one in the leftmost wrong column. The scan covers the full width even for narrow forms: from
    // `columns` on, the wanted value is false, and a stray dot there counts as a difference.
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            const bool want = x < columns && store.DPunkt[x][y];
            if (screen.dark(x, y) != want) {
                return "dot " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return {};
}

// The points are chosen for the edges of the byte columns, in which bit 0 is the top dot. Column 0
// with rows 0 to 7 dark gives 255, and columns 1, 2 and 3 give 1, 128 and 8. The drawing in
// worked-example.bas is compared with this picture, so the two have to change together.
ImageStore workedExample() {
    ImageStore store;
    for (int y = 0; y < 8; ++y) {
        store.DPunkt[0][y] = true;
    }
    store.DPunkt[1][0] = store.DPunkt[2][7] = store.DPunkt[3][3] = true;
    store.DPunkt[24][8] = store.DPunkt[49][31] = true;
    // Column 96 is the last one the narrow forms draw; rows 16 and 17 are the top two dots of
    // their byte, so its value is 1 + 2 = 3. The point in column 100 lies beyond it: it must be
    // missing from the narrow drawing and present at full width.
    store.DPunkt[96][16] = store.DPunkt[96][17] = store.DPunkt[100][0] = true;
    return store;
}

// Every picture the tests know: the examples, the fuzz corpus and its reproducers, the
// bad-input files, and a few made here.
std::vector<std::pair<std::string, ImageStore>> knownPictures() {
    std::vector<std::pair<std::string, ImageStore>> out;
    out.emplace_back("worked example", workedExample());
    ImageStore dark;
    for (auto& column : dark.DPunkt) {
        for (bool& p : column) {
            p = true;
        }
    }
    out.emplace_back("every point dark", dark);
    out.emplace_back("every point light", ImageStore{});

    std::vector<std::string> files;
    for (const char* folder : {TAMRILO_EXAMPLES, TAMRILO_TEST_DATA, TAMRILO_FUZZ_DIR "/corpus",
                               TAMRILO_FUZZ_DIR "/crashes"}) {
        // The walk takes every regular file whatever its name or ending, and goes into subfolders.
        // A folder that does not exist makes the iterator throw, which fails the test calling
        // this.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path().string());
            }
        }
    }
    for (const test::BadInput& bad : test::makeBadInputs(test::scratchDir("screen-pictures"))) {
        if (bad.readable) {
            files.push_back(bad.path);
        }
    }
    for (const std::string& path : files) {
        const FileBytes file = readPictureFile(path);
        // Files that cannot be read as a picture file drop out silently. A list that shrank this
        // way would still pass the loops over it, which is why one of the tests checks the number
        // of pictures.
        if (!file.ok()) {
            continue;
        }
        // Store and memo are made anew for each file, so no point or remembered line of one
        // picture can reach the next. Whatever decoding leaves in the store is taken as the
        // picture, also for damaged files, since the line makers have to draw any store.
        ImageStore store;  // a freshly started window
        LineMemo memo;
        decodePcx(file.bytes, store, memo);
        out.emplace_back(path, store);
    }
    return out;
}

TEST(Screen, LinesRedrawWhatTheyClaimForEveryKnownPicture) {
    const auto pictures = knownPictures();
    EXPECT_GT(pictures.size(), 90u);  // the corpus was found
    for (const auto& [name, store] : pictures) {
        SCOPED_TRACE(name);
        const ScreenRun first = runLines(joined(gprintLines(store)));
        // A refused line leaves the whole test, not just this picture, because comparing a
        // half-drawn screen would only add misleading differences. The trace names the picture it
        // stopped at.
        ASSERT_TRUE(first.ok()) << first.badLine << ": " << first.reason();
        // 97 is a count, so columns 0 to 96 must match and columns 97 to 239 must be light, even
        // where the picture has dark points.
        EXPECT_EQ(differs(first.screen, store, 97), "");

        const ScreenRun whole = runLines(joined(gprintLinesFullWidth(store)));
        ASSERT_TRUE(whole.ok()) << whole.badLine << ": " << whole.reason();
        EXPECT_EQ(differs(whole.screen, store, kWidth), "");
    }
}

// Every form, decimal or hexadecimal, as lines or as a program, draws the same: the picture's
// columns 0 to 96, or all of them in full width; a program waits on its last line.
TEST(Screen, EveryFormDrawsThePictureForEveryKnownPicture) {
    const auto pictures = knownPictures();
    for (const auto& [name, store] : pictures) {
        SCOPED_TRACE(name);
        for (int bits = 0; bits < 8; ++bits) {
            // The counter's three low bits fill the form's three fields, so 0 to 7 gives each
            // combination once. For 5, binary 101, the first and third fields are set and the
            // second is not.
            const OutputForm form{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
            SCOPED_TRACE(::testing::Message() << "full width " << form.fullWidth << ", program "
                                              << form.program << ", hex " << form.hex);
            const auto lines = basicLines(store, form);
            const ScreenRun run = runLines(joined(lines));
            ASSERT_TRUE(run.ok()) << run.badLine << ": " << run.reason();
            EXPECT_EQ(differs(run.screen, store, form.fullWidth ? kWidth : 97), "");
            // Each element became one line of text, so the number of elements is also the number
            // of the last line. A form that is no program must report 0, which stands for no wait.
            EXPECT_EQ(run.waitLine, form.program ? lines.size() : 0u);
        }
    }
}

TEST(Screen, WorkedExampleFileDrawsItsPictureWithEitherLineEnd) {
    // The text must end with a line feed, because a later check cuts off its last character to get
    // a program without a final line end.
    const std::string text = test::readText(TAMRILO_TEST_DATA "/worked-example.bas");
    const ScreenRun lf = runLines(text);
    ASSERT_TRUE(lf.ok()) << lf.reason();
    EXPECT_EQ(differs(lf.screen, workedExample(), 97), "");

    std::string crlf;
    for (char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const ScreenRun withCr = runLines(crlf);
    ASSERT_TRUE(withCr.ok()) << withCr.reason();
    EXPECT_EQ(withCr.screen, lf.screen);
    // No line end after the last line, and empty lines between, change nothing.
    EXPECT_EQ(runLines(text.substr(0, text.size() - 1)).screen, lf.screen);
    EXPECT_EQ(runLines("\n" + text + "\n\n").screen, lf.screen);
}

// A byte covers the cursor row and the seven above it: with the cursor in row 20, bit 0 falls in
// row 13 and bit 7 in row 20, so 129 = 128 + 1 darkens just these two. A line without the last
// semicolon goes back to column 0 but keeps the row: after row 15, the value 4, bit 2, lands in
// row 8 + 2 = 10.
TEST(Screen, CursorRulesAndDotsOffTheScreen) {
    struct Case {
        const char* name;
        const char* text;
        // Pairs of column and row. Dots not listed must stay light, as the whole screen is
        // compared.
        std::vector<std::pair<int, int>> dark;
    };
    const Case cases[] = {
        {"start at column 0, row 7, bit 0 on top", "10 GPRINT 1;128;", {{0, 0}, {1, 7}}},
        {"cursor row is the bottom dot", "5 GCURSOR (10,20):GPRINT 129;", {{10, 13}, {10, 20}}},
        {"blank after the colon", "5 GCURSOR (10,20): GPRINT 1;", {{10, 13}}},
        {"next line continues to the right", "1 GPRINT 0;\n2 GPRINT 2;", {{1, 1}}},
        {"without the last ; the next starts at column 0, same row",
         "1 GCURSOR (5,15):GPRINT 1;2\n2 GPRINT 4;",
         {{5, 8}, {6, 9}, {0, 10}}},
        {"hex string, either case, bit 0 on top",
         "1 GCURSOR (10,20):GPRINT \"81fF\";",
         {{10, 13},
          {10, 20},
          {11, 13},
          {11, 14},
          {11, 15},
          {11, 16},
          {11, 17},
          {11, 18},
          {11, 19},
          {11, 20}}},
        {"hex with ; continues to the right",
         "1 GPRINT \"01\";\n2 GPRINT \"02\";",
         {{0, 0}, {1, 1}}},
        {"hex without ; the next starts at column 0, same row",
         "1 GCURSOR (5,15):GPRINT \"0102\"\n2 GPRINT \"04\";",
         {{5, 8}, {6, 9}, {0, 10}}},
        {"CLS clears and puts the cursor at column 0, row 7",
         "1 GCURSOR (9,31):GPRINT 255;\n2 CLS\n3 GPRINT 1;",
         {{0, 0}}},
        {"a wait shows the screen as it is",
         "1 GPRINT 1;\n2 IF INKEY$=\"\" THEN 2\n3 GPRINT 2;",
         {{0, 0}}},
        {"top rows above the screen dropped",
         "1 GCURSOR (3,2):GPRINT 255;",
         {{3, 0}, {3, 1}, {3, 2}}},
        {"columns past the right edge dropped",
         "1 GCURSOR (239,31):GPRINT 128;128;128;",
         {{239, 31}}},
        {"empty program", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRun run = runLines(c.text);
        ASSERT_TRUE(run.ok()) << run.reason();
        Screen want;
        for (auto [x, y] : c.dark) {
            // The screen is indexed row first, the other way round from the picture's DPunkt.
            want.dots[y][x] = true;
        }
        EXPECT_EQ(run.screen, want);
    }
}

TEST(Screen, RejectsAnyOtherTextNamingLineAndReason) {
    struct Case {
        const char* text;
        // Counts the lines of the text from 1, empty ones included, and is not the BASIC line
        // number: in the case with 20, an empty line and 10, the bad line is 3.
        std::size_t badLine;
        // Any part of the expected reason will do, as it is searched for within the whole one.
        // Positions in it count from 1 in bytes and include the line number: in "10 GPRINT 1,2;"
        // the comma is at 12. An umlaut is therefore reported by its first byte, 0xC3.
        const char* reason;
    };
    const Case cases[] = {
        {"10 GPRINT 1,2;", 1, "nach dem Wert 1 fehlt „;“, an Stelle 12 („,“)"},
        {"10 GPRINT 256;", 1, "Wert 256 ist größer als 255"},
        {"10 GPRINT 99999999999999999999;", 1, "größer als 255"},
        {"10 GPRINT ", 1, "GPRINT ohne Werte"},
        {"10 GPRINT ;", 1, "statt eines Wertes steht an Stelle 11 („;“)"},
        {"10 GPRINT 1; ", 1, "statt eines Wertes steht an Stelle 13 („ “)"},
        {"10 GCURSOR (240,7):GPRINT 1;", 1,
         "Spalte 240 liegt außerhalb des Bildschirms (0 bis 239)"},
        {"10 GCURSOR (0,32):GPRINT 1;", 1, "Zeile 32 liegt außerhalb des Bildschirms (0 bis 31)"},
        {"10 GCURSOR (-1,7):GPRINT 1;", 1, "in GCURSOR fehlt die Spalte"},
        {"10 GCURSOR (0,7)", 1, "nach GCURSOR (0,7) fehlt „:“"},
        {"10 GCURSOR (0,7):PRINT 1;", 1, "nach dem Doppelpunkt fehlt „GPRINT “"},
        {"10 GCURSOR (0 7):GPRINT 1;", 1, "in GCURSOR fehlt „,“ nach der Spalte"},
        {"10 PRINT \"HALLO\"", 1, "keine Anweisung GPRINT oder GCURSOR, an Stelle 4 („P“)"},
        {"10 GPRINT 1;;", 1, "statt eines Wertes steht an Stelle 13 („;“)"},
        {"10 GPRINT 1;\"FF\";", 1, "statt eines Wertes steht an Stelle 13 („\"“)"},
        {"10 GPRINT \"FFF\";", 1, "die Zeichenkette hat 3 Ziffern, eine ungerade Zahl"},
        {"10 GPRINT \"FG\";", 1,
         "in der Zeichenkette steht keine Hexadezimalziffer, an Stelle 13 („G“)"},
        {"10 GPRINT \"F F\";", 1, "keine Hexadezimalziffer, an Stelle 13 („ “)"},
        {"10 GPRINT \"FF", 1, "der Zeichenkette fehlt das schließende „\"“"},
        {"10 GPRINT \"\";", 1, "GPRINT mit leerer Zeichenkette"},
        {"10 GPRINT \"FF\";1;", 1, "nach der Zeichenkette darf nur „;“ stehen, an Stelle 16 („1“)"},
        {"10 GPRINT \"FF\" ", 1, "nach der Zeichenkette darf nur „;“ stehen, an Stelle 15 („ “)"},
        {"10 CLS 1", 1, "nach CLS steht noch etwas, an Stelle 7 („ “)"},
        {"10 CLS:GPRINT 1;", 1, "nach CLS steht noch etwas, an Stelle 7 („:“)"},
        {"10 cls", 1, "keine Anweisung GPRINT oder GCURSOR"},
        {"90 IF INKEY$=\"\" THEN 80", 1,
         "die Warteschleife springt nach 80 statt auf ihre eigene Zeile 90"},
        {"90 IF INKEY$=\"A\" THEN 90", 1, "nach IF fehlt „INKEY$=\"\" THEN “, an Stelle 7 („I“)"},
        {"90 IF INKEY$=\"\" THEN", 1, "nach IF fehlt „INKEY$=\"\" THEN “"},
        {"90 IF INKEY$=\"\" THEN X", 1, "nach THEN fehlt die Zeilennummer, an Stelle 22 („X“)"},
        {"90 IF INKEY$=\"\" THEN 90:CLS", 1, "nach THEN 90 steht noch etwas, an Stelle 24 („:“)"},
        // The lines after a wait are checked all the same.
        {"5 CLS\n90 IF INKEY$=\"\" THEN 90\n90 CLS", 3, "Zeilennummer 90 folgt auf 90"},
        {"90 IF INKEY$=\"\" THEN 90\n91 PRINT", 2, "keine Anweisung GPRINT oder GCURSOR"},
        {"10 gprint 1;", 1, "keine Anweisung GPRINT oder GCURSOR"},
        {"10GPRINT 1;", 1, "nach der Zeilennummer fehlt das Leerzeichen"},
        {"GPRINT 1;", 1, "keine Zeilennummer am Zeilenanfang"},
        {"v5 Byte/Z.30\n10 GPRINT 1;", 1, "keine Zeilennummer"},
        {"0 GPRINT 1;", 1, "Zeilennummer 0 liegt nicht zwischen 1 und 65279"},
        {"65280 GPRINT 1;", 1, "Zeilennummer 65280 liegt nicht zwischen 1 und 65279"},
        // Numbers far out of range are quoted as written, not as far as they were read.
        {"99999999 GPRINT 1;", 1, "Zeilennummer 99999999 liegt nicht zwischen 1 und 65279"},
        {"10 GPRINT 25600000000;", 1, "Wert 25600000000 ist größer als 255"},
        {"10 GCURSOR (4294967296,7):GPRINT 1;", 1, "Spalte 4294967296 liegt außerhalb"},
        {"10 GCURSOR (0,1000000):GPRINT 1;", 1, "Zeile 1000000 liegt außerhalb"},
        {"10 GCURSOR (000,007)", 1, "nach GCURSOR (000,007) fehlt „:“"},
        {"10 GPRINT 1;\n10 GPRINT 2;", 2,
         "Zeilennummer 10 folgt auf 10; die Nummern müssen steigen"},
        {"20 GPRINT 1;\r\n\r\n10 GPRINT 2;", 3, "Zeilennummer 10 folgt auf 20"},
        {"10 GPRINT 1;\r\r\n", 1, "an Stelle 13 (Byte 0x0D)"},
        {"10 GPRINT 1;ä", 1, "an Stelle 13 (Byte 0xC3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ScreenRun run = runLines(c.text);
        EXPECT_FALSE(run.ok());
        EXPECT_EQ(run.badLine, c.badLine);
        EXPECT_NE(run.reason().find(c.reason), std::string::npos) << run.reason();
        EXPECT_FALSE(run.lineText.empty());
        EXPECT_EQ(run.lineText.find('\n'), std::string::npos);
    }
    // A number of a million digits is quoted cut, so that the reason stays one line.
    const ScreenRun huge = runLines("1" + std::string(1'000'000, '0') + " GPRINT 1;");
    // Compared whole, unlike the reasons in the table, so that the cut and the rest of the
    // sentence after it are both fixed.
    EXPECT_EQ(huge.reason(), "Zeilennummer 10000000000000000000… liegt nicht zwischen 1 und 65279");
    // The screen keeps what the good lines before drew, and nothing of the bad line.
    const ScreenRun run = runLines("10 GPRINT 1;\n11 GPRINT 2;3,");
    // The values 2 and 3 are valid and stand before the wrong comma, yet neither may appear: a
    // line draws only once all of it has been accepted.
    EXPECT_EQ(run.badLine, 2u);
    EXPECT_EQ(run.lineText, "11 GPRINT 2;3,");
    Screen want;
    want.dots[0][0] = true;
    EXPECT_EQ(run.screen, want);
}

TEST(Screen, RunWaitsOnTheFirstWaitForAKey) {
    // A bad line after the wait is still found; the screen is the one the wait showed.
    const ScreenRun run = runLines(
        "1 GPRINT 1;\n2 IF INKEY$=\"\" THEN 2\n3 CLS\n4 GPRINT 2;\n5 IF INKEY$=\"\" THEN 5\n6 X");
    EXPECT_EQ(run.waitLine, 2u);
    EXPECT_EQ(run.badLine, 6u);
    Screen want;
    want.dots[0][0] = true;
    EXPECT_EQ(run.screen, want);
    EXPECT_EQ(runLines("1 GPRINT 1;").waitLine, 0u);
}

TEST(Screen, PbmHasTheHeaderAndOneBitPerDotDarkAsOne) {
    Screen screen;
    screen.dots[0][0] = true;
    screen.dots[0][9] = true;
    screen.dots[31][239] = true;
    const std::string pbm = toPbm(screen);
    const std::string header = "P4\n240 32\n";
    // A row takes 240 / 8 = 30 bytes, without padding, and there are 32 rows, so 960 bytes follow
    // the header.
    ASSERT_EQ(pbm.size(), header.size() + 30 * 32);
    EXPECT_EQ(pbm.substr(0, header.size()), header);
    // The leftmost dot is the highest bit of its byte. Column 0 gives 0x80, column 9 is the second
    // dot of the second byte and gives 0x40, and column 239 in the last row is the lowest bit of
    // the last byte, 0x01. The casts are needed because a signed char would make 0x80 negative.
    EXPECT_EQ(static_cast<unsigned char>(pbm[header.size()]), 0x80u);
    EXPECT_EQ(static_cast<unsigned char>(pbm[header.size() + 1]), 0x40u);
    EXPECT_EQ(static_cast<unsigned char>(pbm.back()), 0x01u);
}

}  // namespace
}  // namespace tamrilo
