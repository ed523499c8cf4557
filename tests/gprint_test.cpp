#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "PcxBuilder.h"
#include "codegen/GPrint.h"

namespace tamrilo {
namespace {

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
    for (int y = 0; y < 8; ++y) {
        store.DPunkt[0][y] = true;
    }
    store.DPunkt[1][0] = true;
    store.DPunkt[2][7] = true;
    store.DPunkt[3][3] = true;
    store.DPunkt[24][8] = true;
    store.DPunkt[49][31] = true;
    store.DPunkt[96][16] = true;
    store.DPunkt[96][17] = true;
    store.DPunkt[100][0] = true;
    EXPECT_EQ(joined(gprintLines(store)), test::readText(TAMRILO_TEST_DATA "/worked-example.bas"));

    LineMemo memo;
    memo.appendLine("v5 Byte/Z.30");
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
    EXPECT_EQ(f[2].size(), 121u);
    EXPECT_EQ(f[4].size(), 121u);
    EXPECT_EQ(f[6].size(), 121u);
    const std::regex grammar(
        R"(([12][0-7]) (GCURSOR \((0|49),(7|15|23|31)\):( ?)GPRINT |GPRINT )((255|0);)+)");
    const int counts[16] = {24, 25, 24, 25, 24, 25, 24, 25, 23, 25, 23, 25, 23, 25, 23, 25};
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        for (const auto* lines : {&e, &f}) {
            const std::string& l = (*lines)[n];
            EXPECT_TRUE(std::regex_match(l, grammar)) << l;
            EXPECT_EQ(std::count(l.begin(), l.end(), ';'), counts[n]);
            EXPECT_EQ(l.find("GCURSOR") != std::string::npos, n % 2 == 0 && n != 0);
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

}  // namespace
}  // namespace tamrilo
