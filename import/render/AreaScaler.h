// Scales grey rows into a machine's screen by averaging each screen point's source area, as the
// rows arrive, so that no decoder ever holds the whole picture. Both tones are averaged at once,
// and the points are turned on the way (a stored row may become a screen column).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "import/Import.h"
#include "import/render/Orientation.h"
#include "import/tone/Shade.h"

namespace tamrilo {

// Where the picture lands along one axis of the screen: its scaled size and first cell.
struct Placement {
    std::int64_t size = 0;    // cells the whole picture spans, at least 1
    std::int64_t offset = 0;  // screen cell of the picture's first cell; negative when cut
    std::int64_t end = 0;     // cells from the screen's first that it may cover; 0: all
    // A part of the picture placed instead of the whole (a crop): its first point and its
    // points; span 0 places the whole picture.
    std::int64_t first = 0;
    std::int64_t span = 0;
};

// The picture's placement for a fit, from its own size (before any reduced decoding).
Placement placeColumns(std::uint32_t width, std::uint32_t height, Fit fit, const Machine& screen);
Placement placeRows(std::uint32_t width, std::uint32_t height, Fit fit, const Machine& screen);

class AreaScaler {
  public:
    // width and height are the stored points that will arrive (a decoder may deliver a reduced
    // size); columns and rows place the picture turned by `turn` on the screen.
    // Points may also stand for groups of stored points: groupX × groupY of the pointsX × pointsY
    // stored ones each (the last of a row or column may hold fewer), as a reduced copy of the
    // picture keeps them; 0 stands for width and height.
    AreaScaler(std::uint32_t width, std::uint32_t height, Placement columns, Placement rows,
               const Machine& screen, Orientation turn = {}, std::uint32_t groupX = 1,
               std::uint32_t groupY = 1, std::uint32_t pointsX = 0, std::uint32_t pointsY = 0);

    // Points of stored row y: shade[k] belongs to column x0 + k * step. Rows may come in any
    // order and may leave points out (interlaced pictures, truncated files): what never
    // arrives is light.
    void addRow(std::uint32_t y, const Shade* shade, std::uint32_t count, std::uint32_t x0 = 0,
                std::uint32_t step = 1);

    // Whether stored row y reaches the screen at all; a row that the fit cuts away need not
    // be turned grey.
    bool needsRow(std::uint32_t y) const {
        return y < across_.first.size() - 1 && across_.first[y] != across_.first[y + 1];
    }
    // The stored points of a row that reach the screen, [first, end).
    std::uint32_t firstNeeded() const { return neededFirst_; }
    std::uint32_t endNeeded() const { return neededEnd_; }
    // The stored rows that reach the screen, [first, end).
    std::uint32_t firstRowNeeded() const { return rowsFirst_; }
    std::uint32_t endRowNeeded() const { return rowsEnd_; }

    // The screen in both tones, 0 dark to 255 light; a point made only of black or white is
    // exactly 0 or 255.
    void finish(std::array<float, kMaxPoints>& code, std::array<float, kMaxPoints>& light) const;

  private:
    struct Tap {
        std::uint32_t cell;
        float weight;  // share of the cell's area
    };
    // first[s]..first[s+1] index the taps of source index s.
    struct Axis {
        std::vector<std::uint32_t> first;
        std::vector<Tap> taps;
    };
    // Sums of (value - 255) * share, so that a point nothing arrived for stays light.
    struct Sum {
        double code = 0.0;
        double light = 0.0;
    };
    // reversed: source index s lies at place sourceSize - 1 - s.
    // group: stored points a source index stands for, points: the stored points in all.
    static Axis buildAxis(std::uint32_t sourceSize, Placement placement, int screenSize,
                          bool reversed, std::uint32_t group, std::uint32_t points);

    // The points of a stored row that make up one screen cell, in the order of the row, so
    // that a cell's sum is built in registers, adding in exactly the order point by point
    // adding would.
    struct Run {
        std::uint32_t first = 0;  // stored point
        std::uint32_t count = 0;
        std::uint32_t weight = 0;  // index of the first point's share in runWeights_
    };
    void addRun(const Run& run, std::uint32_t cell, const Shade* shade, std::uint32_t x0,
                std::uint32_t end);
    void addPoints(const Shade* shade, std::uint32_t count, std::uint32_t x0, std::uint32_t step,
                   std::uint32_t& lowCell, std::uint32_t& highCell);

    int width_;  // the screen's
    int height_;
    bool transpose_;
    Axis along_;             // the points of a stored row: screen columns, or rows when turned
    Axis across_;            // the stored rows
    std::vector<Run> runs_;  // by screen cell along a stored row
    std::vector<float> runWeights_;
    std::uint32_t neededFirst_ = 0;
    std::uint32_t neededEnd_ = 0;
    std::uint32_t rowsFirst_ = 0;
    std::uint32_t rowsEnd_ = 0;
    std::array<Sum, kMaxPoints> sum_{};
    // One stored row's sums on the screen cells its points reach.
    std::array<Sum, kMaxSide> lineSum_{};
};

}  // namespace tamrilo
