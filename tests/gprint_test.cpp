/*
 * Checks how the points of an ImageStore become numbered GPRINT lines: sixteen lines for columns 0
 * to 96, or forty that go on to column 239. A value packs eight points of one column, the topmost
 * counting 1 and the lowest 128, so 32 rows make four bands. The tests set points and compare the
 * resulting text as a whole, by grammar and value by value. The full-width test takes the
 * sixteen-line form as its reference, so that form has to be right first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "CoreAsText.h"
#include "PcxBuilder.h"
#include "codegen/GPrint.h"

namespace tamrilo {
namespace {

// The last line gets its newline too, so a text compared with this must end in one.
std::string joined(const std::array<std::string, kGPrintLines>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l + "\n";
    }
    return out;
}

TEST(GPrint, PotDoublesFromOne) {
    EXPECT_EQ(pot(0), 1u);
    EXPECT_EQ(pot(1), 2u);
    EXPECT_EQ(pot(7), 128u);
    EXPECT_EQ(pot(15), 32768u);
}

TEST(GPrint, WorkedExampleComesOutToTheCharacter) {
    ImageStore store;
    // Rows 0 to 7 of column 0 fill one value: 1 + 2 + 4 + ... + 128 = 255.
    for (int y = 0; y < 8; ++y) {
        store.DPunkt[0][y] = true;
    }
    store.DPunkt[1][0] = true;
    store.DPunkt[2][7] = true;
    store.DPunkt[3][3] = true;
    store.DPunkt[24][8] = true;
    store.DPunkt[49][31] = true;
    store.DPunkt[96][16] = true;
    // Together with row 16 this makes 1 + 2 = 3 in a single value, so weights have to add up
    // within a column.
    store.DPunkt[96][17] = true;
    store.DPunkt[100][0] = true;
    EXPECT_EQ(joined(gprintLines(store)), test::readText(TAMRILO_TEST_DATA "/worked-example.bas"));

    LineMemo memo;
    memo.appendLine("v5 Byte/Z.30");
    // Two calls show that lines are appended, not replaced: 1 + 16 + 16 = 33, with the second
    // listing starting at index 17.
    GPrint(store, memo);
    GPrint(store, memo);
    ASSERT_EQ(memo.lineCount(), 33u);
    EXPECT_EQ(memo.line(1), memo.line(17));
    EXPECT_EQ(memo.line(16).substr(0, 3), "27 ");
}

TEST(GPrint, LineShapesAndLengthsForEmptyAndFullPictures) {
    ImageStore empty;
    const auto e = gprintLines(empty);
    EXPECT_EQ(e[0].size(), 58u);
    std::string zeros;
    for (int n = 0; n < 24; ++n) {
        zeros += "0;";
    }
    EXPECT_EQ(e[0], "10 GPRINT " + zeros);
    ImageStore full;
    for (auto& column : full.DPunkt) {
        for (bool& p : column) {
            p = true;
        }
    }
    const auto f = gprintLines(full);
    // 25 characters up to the first value, as in "12 GCURSOR (0,15):GPRINT ", and 24 times "255;"
    // give 121.
    EXPECT_EQ(f[2].size(), 121u);
    EXPECT_EQ(f[4].size(), 121u);
    EXPECT_EQ(f[6].size(), 121u);
    const std::regex grammar(
        R"(([12][0-7]) (GCURSOR \((0|49),(7|15|23|31)\):( ?)GPRINT |GPRINT )((255|0);)+)");
    // Two neighbouring counts make one half of a band: 24 + 25 cover columns 0 to 48, 23 + 25
    // cover 49 to 96.
    const int counts[16] = {24, 25, 24, 25, 24, 25, 24, 25, 23, 25, 23, 25, 23, 25, 23, 25};
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        for (const auto* lines : {&e, &f}) {
            const std::string& l = (*lines)[n];
            EXPECT_TRUE(std::regex_match(l, grammar)) << l;
            EXPECT_EQ(std::count(l.begin(), l.end(), ';'), counts[n]);
            EXPECT_EQ(l.find("GCURSOR") != std::string::npos, n % 2 == 0 && n != 0);
            // The blank after the colon belongs to the right half only; the left half's lines have
            // none.
            EXPECT_EQ(l.find("): GPRINT") != std::string::npos, n >= 8 && n % 2 == 0);
        }
    }
}

TEST(GPrint, SinglePointsLandInTheRightValue) {
    struct Case {
        int x, y;
        int line;         // index of the line among the sixteen
        int value;        // index of the value within that line
        unsigned expect;  // the value there
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1},  {0, 7, 0, 0, 128},   {0, 8, 2, 0, 1},    {23, 0, 0, 23, 1},
        {24, 0, 1, 0, 1}, {48, 9, 3, 24, 2},   {49, 16, 12, 0, 1}, {71, 31, 14, 22, 128},
        {72, 0, 9, 0, 1}, {96, 24, 15, 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "point " << c.x << "," << c.y);
        ImageStore store;
        store.DPunkt[c.x][c.y] = true;
        const auto lines = gprintLines(store);
        for (int n = 0; n < 16; ++n) {
            std::string values = lines[n].substr(lines[n].rfind("GPRINT ") + 7);
            std::istringstream in(values);
            std::string v;
            for (int k = 0; std::getline(in, v, ';'); ++k) {
                // Every other value must be 0, so a point that also shows up elsewhere fails.
                const unsigned want = (n == c.line && k == c.value) ? c.expect : 0;
                ASSERT_EQ(std::stoul(v), want) << "line " << n << " value " << k;
            }
        }
    }
}

TEST(GPrint, ColumnsBeyond96LeaveNoTrace) {
    ImageStore empty;
    ImageStore right;
    for (int x = 97; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            right.DPunkt[x][y] = true;
        }
    }
    EXPECT_EQ(gprintLines(empty), gprintLines(right));
}

TEST(GPrint, FullWidthAddsThreeSectionsAfterTheSixteenLines) {
    ImageStore empty;
    ImageStore full;
    for (auto& column : full.DPunkt) {
        for (bool& p : column) {
            p = true;
        }
    }
    ImageStore worked;
    worked.DPunkt[100][0] = true;
    worked.DPunkt[239][31] = true;
    for (const ImageStore* store : {&empty, &full, &worked}) {
        const auto sixteen = gprintLines(*store);
        const auto forty = gprintLinesFullWidth(*store);
        // Asserted before the comparisons below, which index up to 39.
        ASSERT_EQ(forty.size(), 40u);
        EXPECT_TRUE(std::equal(sixteen.begin(), sixteen.end(), forty.begin()));
        EXPECT_EQ(gprintLines(*store, false),
                  std::vector<std::string>(sixteen.begin(), sixteen.end()));
        EXPECT_EQ(gprintLines(*store, true), forty);
        const std::regex grammar(
            R"(([345][0-7]) (GCURSOR \((97|145|193),(7|15|23|31)\): GPRINT |GPRINT )((\d+);)+)");
        for (int n = 16; n < 40; ++n) {
            SCOPED_TRACE(n);
            const std::string& l = forty[n];
            std::smatch m;
            ASSERT_TRUE(std::regex_match(l, m, grammar)) << l;
            const int section = (n - 16) / 8;  // 0: columns 97-144, 1: 145-192, 2: 193-239
            const int band = (n - 16) % 8 / 2;
            EXPECT_EQ(std::stoi(m[1]), 30 + 10 * section + (n - 16) % 8);
            const bool first = n % 2 == 0;
            // Only the first line of each pair positions the cursor; in the second the column
            // group stays unmatched.
            EXPECT_EQ(m[3].matched, first);
            if (first) {
                EXPECT_EQ(std::stoi(m[3]), 97 + 48 * section);
                // The row given is the lowest of the band: 7, 15, 23 or 31.
                EXPECT_EQ(std::stoi(m[4]), 8 * band + 7);
            }
            // The last section has 47 columns, 193 to 239, so its second lines carry 23 values.
            const int values = first || section < 2 ? 24 : 23;
            EXPECT_EQ(std::count(l.begin(), l.end(), ';'), values);
        }
    }
    // Column 100 is the fourth from 97, hence three zeros before the 1.
    EXPECT_EQ(
        gprintLinesFullWidth(worked)[16], "30 GCURSOR (97,7): GPRINT 0;0;0;1;" + [] {
            std::string zeros;
            for (int n = 0; n < 20; ++n) {
                zeros += "0;";
            }
            return zeros;
        }());
    EXPECT_EQ(gprintLinesFullWidth(worked)[39].substr(gprintLinesFullWidth(worked)[39].size() - 5),
              ";128;");

    // The longest lines: a three-digit column and a two-digit row, 24 values of 255.
    const auto f = gprintLinesFullWidth(full);
    std::size_t longest = 0;
    for (int n = 0; n < 40; ++n) {
        longest = std::max(longest, f[n].size());
        // "42 GCURSOR (145,15): GPRINT " has 28 characters, plus 24 * 4 = 124; column 97 or row 7
        // saves one.
        const bool isLongest = n == 26 || n == 28 || n == 30 || n == 34 || n == 36 || n == 38;
        EXPECT_EQ(f[n].size() == 124u, isLongest) << f[n];
    }
    EXPECT_EQ(longest, 124u);
    EXPECT_EQ(f[26].substr(0, 3), "42 ");
}

TEST(GPrint, AppendsTheFortyLinesInFullWidth) {
    LineMemo memo;
    memo.appendLine("Notiz");
    GPrint(ImageStore{}, memo, true);
    EXPECT_EQ(memo.lineCount(), 41u);
    EXPECT_EQ(memo.line(0), "Notiz");
    EXPECT_EQ(memo.line(40).substr(0, 3), "57 ");
}

}  // namespace
}  // namespace tamrilo
