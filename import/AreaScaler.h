// Scales grey rows into the 240 x 32 screen by averaging each screen point's source area, as the
// rows arrive, so that no decoder ever holds the whole picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "import/Import.h"

namespace tamrilo {

// Where the picture lands along one axis of the screen: its scaled size and first cell.
struct Placement {
    std::int64_t size = 0;    // cells the whole picture spans, at least 1
    std::int64_t offset = 0;  // screen cell of the picture's first cell; negative when cut
};

// The picture's placement for a fit, from its own size (before any reduced decoding).
Placement placeColumns(std::uint32_t width, std::uint32_t height, Fit fit);
Placement placeRows(std::uint32_t width, std::uint32_t height, Fit fit);

class AreaScaler {
  public:
    // width and height are the points that will arrive (a decoder may deliver a reduced size).
    AreaScaler(std::uint32_t width, std::uint32_t height, Placement columns, Placement rows);

    // Points of row y: grey[k] belongs to column x0 + k * step. Rows may come in any order and
    // may leave points out (interlaced pictures, truncated files): what never arrives is light.
    void addRow(std::uint32_t y, const float* grey, std::uint32_t count, std::uint32_t x0 = 0,
                std::uint32_t step = 1);

    // The screen, 0 dark to 255 light; a point made only of black or white is exactly 0 or 255.
    void finish(std::array<float, kWidth * kHeight>& out) const;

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
    static Axis buildAxis(std::uint32_t sourceSize, Placement placement, int screenSize);
    // Consecutive columns [begin, end) that each give the same share to one cell, so that a
    // row's points are summed first and weighed once; a column split between cells gives one
    // run per cell. In column order.
    struct Run {
        std::uint32_t begin;
        std::uint32_t end;
        Tap tap;
    };
    static std::vector<Run> buildRuns(const Axis& axis);
    void addColumns(const float* grey, std::uint32_t count, std::uint32_t x0, std::uint32_t step,
                    std::uint32_t& lowCell, std::uint32_t& highCell);
    void addRuns(const float* grey, std::uint32_t count, std::uint32_t x0, std::uint32_t& lowCell,
                 std::uint32_t& highCell);

    Axis columns_;
    Axis rows_;
    std::vector<Run> runs_;
    // Sums of (grey - 255) * share, so that a point nothing arrived for stays light.
    std::array<double, kWidth * kHeight> sum_{};
    std::array<double, kWidth> rowSum_{};
};

}  // namespace tamrilo
