// The preview as it reaches the screen: drawn through the Qt adapter into an image.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "E500Sizes.h"
#include "PreviewImage.h"
#include "app/QtCanvas.h"
#include "preview/PreviewPainter.h"
#include "preview/RgbaCanvas.h"

namespace tamrilo {
namespace {

// QRgb is ordered alpha, red, green, blue. QImage::pixel gives alpha 0xFF for an RGB32 image, so
// these constants need it too or no comparison would match.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF008000;

// The same painting through the byte-buffer canvas that the web page shows.
QImage renderRgba(const ImageStore& store) {
    RgbaCanvas canvas(kPreviewWidth, kPreviewHeight);
    Rect rc;
    paintPreview(store, canvas, rc);
    // QImage only refers to the canvas's buffer here. Converting to RGB32 makes an image with its
    // own pixels, which is needed because the canvas is gone once this function returns.
    return QImage(canvas.pixels().data(), kPreviewWidth, kPreviewHeight, QImage::Format_RGBA8888)
        .convertToFormat(QImage::Format_RGB32);
}

// What a pixel must be: green inside any dark point's block (3 wide, rows 3y to 3y+3 from
// the top), else blue on a guide line, else white.
QRgb expectedPixel(const ImageStore& store, int x, int rowFromTop) {
    const int px = x / 3;
    if (px < kWidth && x != kPreviewWidth - 1) {
        // Blocks are four rows high but only three apart, so a row can belong to two of them. Row
        // 33 gives py from 10 to 11, the last row of one block and the first of the next; row 34
        // gives 11 alone. In row 0 the division of -1 by 3 truncates to 0.
        for (int py = std::max(0, (rowFromTop - 3 + 2) / 3); py <= rowFromTop / 3 && py < kHeight;
             ++py) {
            if (store.DPunkt[px][py] && rowFromTop >= 3 * py && rowFromTop <= 3 * py + 3) {
                return kGreen;
            }
        }
    }
    // The guide lines lie on the left edges of columns 49, 97, 145 and 193, at three pixels per
    // column.
    return (x == 147 || x == 291 || x == 435 || x == 579) ? kBlue : kWhite;
}

struct PreviewCase {
    const char* name;
    std::vector<std::pair<int, int>> dark;  // empty with allDark means every point
    bool allDark;
    std::function<void(const QImage&)> check;
};

int countColor(const QImage& img, QRgb color) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            n += img.pixel(x, y) == color;
        }
    }
    return n;
}

// A fixed pattern that mixes runs and gaps of several lengths, repeating every seven columns. Row
// 0 begins dark, dark, light, dark, dark, light, dark, and row 1 is its exact opposite.
std::vector<std::pair<int, int>> scattered() {
    std::vector<std::pair<int, int>> points;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if ((x * x + 3 * y) % 7 < 3) {
                points.emplace_back(x, y);
            }
        }
    }
    return points;
}

TEST(Preview, EveryPixelAsTheRulesSay) {
    const PreviewCase cases[] = {
        {"empty picture",
         {},
         false,
         [](const QImage& img) {
             EXPECT_EQ(countColor(img, kGreen), 0);
             // Four guide lines over the full height of 97 rows, which is 32 points of three rows
             // each plus the last block's extra row.
             EXPECT_EQ(countColor(img, kBlue), 4 * 97);
             for (int y : {0, 48, 96}) {
                 EXPECT_EQ(img.pixel(147, y), kBlue);
                 EXPECT_EQ(img.pixel(579, y), kBlue);
                 EXPECT_EQ(img.pixel(144, y), kWhite);
             }
         }},
        {"only (0, 0)",
         {{0, 0}},
         false,
         [](const QImage& img) {
             // A single block is three pixels wide and four rows high.
             EXPECT_EQ(countColor(img, kGreen), 12);
             EXPECT_EQ(img.pixel(0, 0), kGreen);
             EXPECT_EQ(img.pixel(2, 3), kGreen);
             EXPECT_EQ(img.pixel(3, 0), kWhite);
             EXPECT_EQ(img.pixel(0, 4), kWhite);
         }},
        {"only (239, 31)",
         {{239, 31}},
         false,
         [](const QImage& img) {
             // Column 239 starts at 3 × 239 = 717 and row 31 at 3 × 31 = 93, so this block ends in
             // pixel column 719 and row 96.
             EXPECT_EQ(img.pixel(717, 96), kGreen);
             EXPECT_EQ(img.pixel(719, 93), kGreen);
             EXPECT_EQ(img.pixel(719, 92), kWhite);
             EXPECT_EQ(img.pixel(720, 96), kWhite);
         }},
        {"(5, 10) and (5, 11) make one block of 7 rows",
         {{5, 10}, {5, 11}},
         false,
         [](const QImage& img) {
             for (int row = 30; row <= 36; ++row) {
                 EXPECT_EQ(img.pixel(15, row), kGreen) << row;
             }
             EXPECT_EQ(img.pixel(15, 29), kWhite);
             EXPECT_EQ(img.pixel(15, 37), kWhite);
             // Seven rows of three pixels, not eight, because both blocks contain row 33.
             EXPECT_EQ(countColor(img, kGreen), 21);
         }},
        {"(5, 10) and (6, 10) make one block 6 wide",
         {{5, 10}, {6, 10}},
         false,
         [](const QImage& img) {
             for (int x = 15; x <= 20; ++x) {
                 EXPECT_EQ(img.pixel(x, 30), kGreen) << x;
             }
             EXPECT_EQ(img.pixel(14, 30), kWhite);
             EXPECT_EQ(img.pixel(21, 30), kWhite);
             EXPECT_EQ(countColor(img, kGreen), 24);
         }},
        {"every point dark",
         {},
         true,
         [](const QImage& img) {
             // Each guide line lies inside a point column, so a fully dark picture hides all four.
             // Pixel column 720 lies right of the last block and stays white.
             EXPECT_EQ(countColor(img, kBlue), 0);
             EXPECT_EQ(countColor(img, kGreen), 720 * 97);
             for (int y = 0; y < 97; ++y) {
                 EXPECT_EQ(img.pixel(720, y), kWhite) << y;
             }
         }},
        {"a point in column 49 covers the guide line over its rows only",
         {{49, 10}},
         false,
         [](const QImage& img) {
             for (int row = 30; row <= 33; ++row) {
                 EXPECT_EQ(img.pixel(147, row), kGreen) << row;
             }
             EXPECT_EQ(img.pixel(147, 29), kBlue);
             EXPECT_EQ(img.pixel(147, 34), kBlue);
             EXPECT_EQ(countColor(img, kBlue), 4 * 97 - 4);
         }},
        {"runs and gaps of every length", scattered(), false, [](const QImage&) {}},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageStore store;
        for (auto [x, y] : c.dark) {
            store.DPunkt[x][y] = true;
        }
        if (c.allDark) {
            for (auto& column : store.DPunkt) {
                std::fill(std::begin(column), std::end(column), true);
            }
        }
        const QImage img = test::painted(store);
        c.check(img);
        // Both images are RGB32 by now, so this compares two separate canvas implementations pixel
        // by pixel before either is held against the rules.
        EXPECT_EQ(renderRgba(store), img) << "the web canvas differs from the window's";
        for (int y = 0; y < kPreviewHeight; ++y) {
            for (int x = 0; x < kPreviewWidth; ++x) {
                // Computing the colour of each pixel from the points alone covers what the
                // hand-written checks leave out, above all the scattered pattern.
                ASSERT_EQ(img.pixel(x, y), expectedPixel(store, x, y)) << x << "," << y;
            }
        }
    }
}

// The byte-buffer canvas on its own, on a 5 x 4 buffer: boxes partly or wholly outside are
// clipped (a box wholly outside once formed a row pointer past the buffer's end), and a line of
// any slope is drawn with both ends. Each picture is rows from the top, '#' the colour drawn.
TEST(RgbaCanvas, ClipsBoxesAndDrawsLinesOfAnySlope) {
    struct Case {
        const char* name;
        std::function<void(RgbaCanvas&)> draw;
        const char* rows;
    };
    // Coordinates count upwards from the bottom left and both corners belong to the box, while the
    // expected text starts with the top row. The swapped box from 9, 9 to 3, 2 therefore keeps
    // columns 3 and 4 in the two upper rows.
    const Case cases[] = {
        {"left of the buffer",
         [](RgbaCanvas& c) {
             c.fillRect({-9, 0, -1, 3});
         },
         "...../...../...../....."},
        {"right of it",
         [](RgbaCanvas& c) {
             c.fillRect({5, 0, 900, 3});
         },
         "...../...../...../....."},
        {"below it",
         [](RgbaCanvas& c) {
             c.fillRect({0, -5, 4, -1});
         },
         "...../...../...../....."},
        {"above it",
         [](RgbaCanvas& c) {
             c.fillRect({0, 4, 4, 9});
         },
         "...../...../...../....."},
        {"over a corner, corners swapped",
         [](RgbaCanvas& c) {
             c.fillRect({9, 9, 3, 2});
         },
         "...##/...##/...../....."},
        {"an upright line off the right edge",
         [](RgbaCanvas& c) {
             const Point line[2] = {{5, 0}, {5, 3}};
             c.polyline(line, 2);
         },
         "...../...../...../....."},
        {"a slanted line and an upright one",
         [](RgbaCanvas& c) {
             // The first stretch climbs two rows over four columns. At x = 1 and x = 3 it lies
             // halfway between rows and the upper one is drawn, which gives x = 1 and 2 in the
             // second row from the bottom.
             const Point line[3] = {{0, 0}, {4, 2}, {4, 3}};
             c.polyline(line, 3);
         },
         "....#/...##/.##../#...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaCanvas canvas(5, 4);
        // Boxes take the brush colour and lines the pen colour, so both are set and every case can
        // be read the same way.
        canvas.setPenColor(clWhite);
        canvas.setBrushColor(clWhite);
        c.draw(canvas);
        std::string shown;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                // The buffer starts with the top row and holds four bytes per pixel in the order
                // red, green, blue, alpha. Pixel x = 3, y = 1 starts at (5 + 3) × 4 = 32.
                const std::uint8_t* p = canvas.pixels().data() + (y * 5 + x) * 4;
                // Alpha must be full even where nothing was drawn.
                EXPECT_EQ(p[3], 255);
                shown += p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF ? '#' : '.';
            }
            shown += y < 3 ? "/" : "";
        }
        EXPECT_EQ(shown, c.rows);
    }
}

TEST(Preview, WorkingRectangleEndsOnTheLastBlockFilled) {
    ImageStore store;
    store.DPunkt[3][0] = true;  // filled last: row 0 is the top, drawn last
    store.DPunkt[7][31] = true;
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    // Declared after the image so that it is destroyed first; a painter must not outlive the image
    // it draws on.
    QPainter painter(&image);
    QtCanvas canvas(painter, kPreviewHeight);
    Rect rc;
    paintPreview(store, canvas, rc);
    // Point (3, 0) is filled last and spans pixels 9 to 11. Heights count from the bottom of the
    // 97 rows, so its rows 0 to 3 from the top become 96 down to 93. Had (7, 31) come last, Left
    // would be 21.
    EXPECT_EQ(rc.Left, 9);
    EXPECT_EQ(rc.Right, 11);
    EXPECT_EQ(rc.Top, 93);
    EXPECT_EQ(rc.Bottom, 96);
}

}  // namespace
}  // namespace tamrilo
