/*
 * Tests how the picture bytes B become the points DPunkt: a new store is blank, and rebuildPoints
 * makes clear bits dark, at 30 bytes a row.
 */
#include <gtest/gtest.h>

#include "E500Sizes.h"
#include "image/ImageStore.h"

namespace tamrilo {
namespace {

TEST(ImageStore, StartsEmptyWithNoDarkPoint) {
    ImageStore store;
    EXPECT_TRUE(store.FileName.empty());
    for (auto b : store.B) {
        // Zero bytes stand for dark points, yet DPunkt starts light: the two agree only after
        // rebuildPoints.
        ASSERT_EQ(b, 0);
    }
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            ASSERT_FALSE(store.DPunkt[x][y]);
        }
    }
}

TEST(ImageStore, PointsComeFromInvertedBitsMostSignificantFirst) {
    ImageStore store;
    store.B.fill(0xFF);
    store.B[0] = 0x3F;
    // Byte 31 is the second of row 1 (31 = 30 + 1), so its one clear bit, the lowest, is x = 15.
    store.B[31] = 0xFE;
    store.B[959] = 0xFE;
    rebuildPoints(store);
    EXPECT_TRUE(store.DPunkt[0][0]);
    EXPECT_TRUE(store.DPunkt[1][0]);
    for (int x = 2; x < 8; ++x) {
        EXPECT_FALSE(store.DPunkt[x][0]) << x;
    }
    for (int x = 8; x < 15; ++x) {
        EXPECT_FALSE(store.DPunkt[x][1]) << x;
    }
    EXPECT_TRUE(store.DPunkt[15][1]);
    EXPECT_TRUE(store.DPunkt[239][31]);
    EXPECT_FALSE(store.DPunkt[238][31]);
}

TEST(ImageStore, RebuildAlwaysUsesAllBytesAndClearsOldPoints) {
    ImageStore store;  // B all zero: every point dark
    rebuildPoints(store);
    EXPECT_TRUE(store.DPunkt[0][0]);
    EXPECT_TRUE(store.DPunkt[239][31]);
    // Points left dark by the first rebuild would show up below.
    store.B.fill(0xFF);
    store.B[960] = 0x00;  // never a picture byte
    rebuildPoints(store);
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            ASSERT_FALSE(store.DPunkt[x][y]) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace tamrilo
