/*
 * Checks the BASIC lines that basicLines makes from a picture, as bare GPRINT lines or as a whole
 * program, with decimal or hexadecimal values. Each test fills an ImageStore, asks for two or more
 * forms of the same picture and compares them with each other or with fixed text. The decimal form
 * serves as the reference for the hexadecimal one, since both must split the columns over the
 * lines in the same way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "CoreAsText.h"
#include "codegen/GPrint.h"
#include "codegen/OutputForm.h"

namespace tamrilo {
namespace {

ImageStore allDark() {
    ImageStore store;
    for (auto& column : store.DPunkt) {
        for (bool& p : column) {
            p = true;
        }
    }
    return store;
}

// Counts the text only, without line ends, so the totals below don't depend on how the lines are
// later joined.
std::size_t characters(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (const std::string& line : lines) {
        n += line.size();
    }
    return n;
}

TEST(OutputForm, DefaultFormsAreTheSixteenAndTheFortyLines) {
    ImageStore store;
    store.DPunkt[3][3] = store.DPunkt[200][30] = true;
    const auto sixteen = gprintLines(store);
    EXPECT_EQ(basicLines(store, {}), std::vector<std::string>(sixteen.begin(), sixteen.end()));
    EXPECT_EQ(basicLines(store, {.fullWidth = true}), gprintLinesFullWidth(store));
}

TEST(OutputForm, ProgramPutsClsFirstAndTheWaitLastAroundTheSameLines) {
    const ImageStore store = allDark();
    for (const bool fullWidth : {false, true}) {
        for (const bool hex : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "full width " << fullWidth << ", hex " << hex);
            // The options are filled by position: the second one asks for the whole program, the
            // third for hexadecimal values.
            const auto lines = basicLines(store, {fullWidth, false, hex});
            const auto program = basicLines(store, {fullWidth, true, hex});
            ASSERT_EQ(program.size(), lines.size() + 2);
            EXPECT_EQ(lines.size(), fullWidth ? 40u : 16u);
            EXPECT_EQ(program.front(), "5 CLS");
            EXPECT_EQ(program.back(), "90 IF INKEY$=\"\" THEN 90");
            // The program is one line longer at each end, so its picture lines start at index 1.
            EXPECT_TRUE(std::equal(lines.begin(), lines.end(), program.begin() + 1));
        }
    }
}

// One value covers eight rows of a column, with the top row in the lowest bit. Column 0 is dark in
// rows 0 to 7 and gives FF, row 0 alone gives 01, row 7 gives 80 and row 3 gives 08.
TEST(OutputForm, HexKeepsEachLinesStatementsAndWritesTwoDigitsPerValue) {
    ImageStore worked;
    for (int y = 0; y < 8; ++y) {
        worked.DPunkt[0][y] = true;
    }
    worked.DPunkt[1][0] = worked.DPunkt[2][7] = worked.DPunkt[3][3] = true;
    worked.DPunkt[120][31] = worked.DPunkt[239][16] = true;
    const auto decimal = basicLines(worked, {.fullWidth = true});
    const auto hex = basicLines(worked, {.fullWidth = true, .hex = true});
    ASSERT_EQ(hex.size(), decimal.size());

    auto zeros = [](int n) {
        std::string out;
        for (int k = 0; k < n; ++k) {
            out += "00";
        }
        return out;
    };
    EXPECT_EQ(hex[0], "10 GPRINT \"FF018008" + zeros(20) + "\";");
    EXPECT_EQ(hex[2], "12 GCURSOR (0,15):GPRINT \"" + zeros(24) + "\";");
    EXPECT_EQ(hex[8], "20 GCURSOR (49,7): GPRINT \"" + zeros(23) + "\";");
    // This line starts at column 97, so its 24th value belongs to column 120. Row 31 is the lowest
    // of rows 24 to 31 and sets bit 7, hence 80.
    EXPECT_EQ(hex[22], "36 GCURSOR (97,31): GPRINT \"" + zeros(23) + "80\";");
    EXPECT_EQ(hex[38], "56 GCURSOR (193,31): GPRINT \"" + zeros(24) + "\";");
    EXPECT_EQ(hex[37], "55 GPRINT \"" + zeros(22) + "01\";");

    const std::regex values(R"(\"(?:[0-9A-F]{2})+\";)");
    for (std::size_t n = 0; n < hex.size(); ++n) {
        SCOPED_TRACE(decimal[n]);
        const std::size_t head = decimal[n].rfind("GPRINT ") + 7;
        EXPECT_EQ(hex[n].substr(0, head), decimal[n].substr(0, head));
        const std::string tail = hex[n].substr(head);
        EXPECT_TRUE(std::regex_match(tail, values)) << tail;
        // Taking off two quotes and the semicolon leaves the digits. The decimal line has one
        // semicolon after each value, so counting them tells how many pairs to expect.
        EXPECT_EQ(tail.size() - 3, 2 * std::count(decimal[n].begin(), decimal[n].end(), ';'));
    }
}

TEST(OutputForm, HexShrinksTheFortyLinesOfADarkScreenFrom4561To2761Characters) {
    const ImageStore dark = allDark();
    // Four bands of 240 columns make 960 values. In decimal each is "255;", so 3840 characters
    // plus 721 for the line heads give 4561. In hexadecimal 1920 digits, 40 times three for quotes
    // and semicolon, and the same 721 give 2761.
    EXPECT_EQ(characters(basicLines(dark, {.fullWidth = true})), 4561u);
    EXPECT_EQ(characters(basicLines(dark, {.fullWidth = true, .hex = true})), 2761u);
    // Two digits a column, whatever the picture.
    EXPECT_EQ(characters(basicLines(ImageStore{}, {.fullWidth = true, .hex = true})), 2761u);
}

}  // namespace
}  // namespace tamrilo
