#include "import/render/AreaScaler.h"

#include <algorithm>
#include <cmath>

namespace tamrilo {

namespace {

std::int64_t roundedRatio(std::int64_t num, std::int64_t den) {
    return (2 * num + den) / (2 * den);
}

// The picture's size on the screen: {columns, rows}.
std::pair<std::int64_t, std::int64_t> scaledSize(std::uint32_t width, std::uint32_t height, Fit fit,
                                                 const Machine& screen) {
    const std::int64_t cols = screen.width;
    const std::int64_t rows = screen.height;
    const std::int64_t w = std::max<std::uint32_t>(width, 1);
    const std::int64_t h = std::max<std::uint32_t>(height, 1);
    switch (fit) {
        case Fit::Stretch:
            return {cols, rows};
        case Fit::None:
            return {w, h};
        case Fit::Contain:
        case Fit::Cover: {
            // Wider than the screen's aspect: contain fills the width, cover the height.
            const bool wider = w * rows >= h * cols;
            if (wider == (fit == Fit::Contain)) {
                return {cols, std::max<std::int64_t>(1, roundedRatio(h * cols, w))};
            }
            return {std::max<std::int64_t>(1, roundedRatio(w * rows, h)), rows};
        }
    }
    return {cols, rows};
}

// Centred; a picture larger than the screen is cut evenly on both sides.
std::int64_t centred(std::int64_t size, int screen) {
    const std::int64_t d = screen - size;
    return d >= 0 ? d / 2 : -((-d + 1) / 2);
}

}  // namespace

Placement placeColumns(std::uint32_t width, std::uint32_t height, Fit fit, const Machine& screen) {
    const std::int64_t size = scaledSize(width, height, fit, screen).first;
    return {size, centred(size, screen.width)};
}

Placement placeRows(std::uint32_t width, std::uint32_t height, Fit fit, const Machine& screen) {
    const std::int64_t size = scaledSize(width, height, fit, screen).second;
    return {size, centred(size, screen.height)};
}

AreaScaler::Axis AreaScaler::buildAxis(std::uint32_t sourceSize, Placement placement,
                                       int screenSize, bool reversed, std::uint32_t group,
                                       std::uint32_t points) {
    // In units where a stored point spans T = placement.size and a cell spans P = the points
    // placed, source index s covers [s*G*T, min((s+1)*G, S)*T) and cell c of the picture
    // covers [F*T + c*P, F*T + (c+1)*P); G is 1 but for a reduced copy, S the stored points,
    // and a crop places points F to F + P - 1 of them (else F = 0, P = S).
    const std::int64_t N = std::max<std::uint32_t>(sourceSize, 1);
    const std::int64_t G = std::max<std::uint32_t>(group, 1);
    const std::int64_t S = points != 0 ? points : N * G;
    const std::int64_t P = placement.span > 0 ? placement.span : S;
    const std::int64_t F = placement.span > 0 ? placement.first : 0;
    const std::int64_t T = placement.size;
    const std::int64_t shift = reversed ? N * G - S : 0;
    struct Entry {
        std::uint32_t source;
        Tap tap;
    };
    std::vector<Entry> entries;
    const std::int64_t cells =
        placement.end > 0 ? std::min<std::int64_t>(placement.end, screenSize) : screenSize;
    for (int cell = 0; cell < cells; ++cell) {
        const std::int64_t c = cell - placement.offset;
        if (c < 0 || c >= T) {
            continue;  // a margin
        }
        const std::int64_t lo = F * T + c * P;
        const std::int64_t hi = lo + P;
        // Place s along the seen axis; reversed, a shorter last group comes first.
        const auto begin = [&](std::int64_t s) { return std::max<std::int64_t>(0, s * G - shift); };
        for (std::int64_t s = std::max<std::int64_t>(0, (lo / T + shift) / G - 1);
             s < N && begin(s) * T < hi; ++s) {
            const std::int64_t end = std::min((s + 1) * G - shift, S) * T;
            const std::int64_t overlap = std::min(hi, end) - std::max(lo, begin(s) * T);
            if (overlap <= 0) {
                continue;
            }
            entries.push_back({static_cast<std::uint32_t>(reversed ? N - 1 - s : s),
                               {static_cast<std::uint32_t>(cell),
                                static_cast<float>(static_cast<double>(overlap) / P)}});
        }
    }
    Axis axis;
    axis.first.assign(static_cast<std::size_t>(N) + 1, 0);
    for (const Entry& e : entries) {
        ++axis.first[e.source + 1];
    }
    for (std::size_t s = 1; s < axis.first.size(); ++s) {
        axis.first[s] += axis.first[s - 1];
    }
    axis.taps.resize(entries.size());
    std::vector<std::uint32_t> next(axis.first.begin(), axis.first.end() - 1);
    for (const Entry& e : entries) {
        axis.taps[next[e.source]++] = e.tap;
    }
    return axis;
}

AreaScaler::AreaScaler(std::uint32_t width, std::uint32_t height, Placement columns, Placement rows,
                       const Machine& screen, Orientation turn, std::uint32_t groupX,
                       std::uint32_t groupY, std::uint32_t pointsX, std::uint32_t pointsY)
    : width_(screen.width),
      height_(screen.height),
      transpose_(turn.transpose),
      along_(turn.transpose ? buildAxis(width, rows, height_, turn.flipY, groupX, pointsX)
                            : buildAxis(width, columns, width_, turn.flipX, groupX, pointsX)),
      across_(turn.transpose ? buildAxis(height, columns, width_, turn.flipX, groupY, pointsY)
                             : buildAxis(height, rows, height_, turn.flipY, groupY, pointsY)) {
    // A cell's points are consecutive in the row (reversed or not), and the row's points are
    // visited in order, so each run lists its shares in the order of the row.
    runs_.resize(static_cast<std::size_t>(transpose_ ? height_ : width_));
    std::vector<std::vector<float>> shares(runs_.size());
    const std::uint32_t points = static_cast<std::uint32_t>(along_.first.size() - 1);
    neededFirst_ = points;
    for (std::uint32_t x = 0; x < points; ++x) {
        for (std::uint32_t t = along_.first[x]; t < along_.first[x + 1]; ++t) {
            const Tap& tap = along_.taps[t];
            Run& run = runs_[tap.cell];
            if (run.count == 0) {
                run.first = x;
            }
            ++run.count;
            shares[tap.cell].push_back(tap.weight);
            neededFirst_ = std::min(neededFirst_, x);
            neededEnd_ = x + 1;
        }
    }
    if (neededFirst_ > neededEnd_) {
        neededFirst_ = neededEnd_;
    }
    const std::uint32_t storedRows = static_cast<std::uint32_t>(across_.first.size() - 1);
    rowsFirst_ = storedRows;
    for (std::uint32_t y = 0; y < storedRows; ++y) {
        if (needsRow(y)) {
            rowsFirst_ = std::min(rowsFirst_, y);
            rowsEnd_ = y + 1;
        }
    }
    rowsFirst_ = std::min(rowsFirst_, rowsEnd_);
    for (std::size_t c = 0; c < runs_.size(); ++c) {
        runs_[c].weight = static_cast<std::uint32_t>(runWeights_.size());
        runWeights_.insert(runWeights_.end(), shares[c].begin(), shares[c].end());
    }
}

void AreaScaler::addRun(const Run& run, std::uint32_t cell, const Shade* shade, std::uint32_t x0,
                        std::uint32_t end) {
    const std::uint32_t from = std::max(run.first, x0);
    const std::uint32_t to = std::min(run.first + run.count, end);
    const float* weight = runWeights_.data() + run.weight + (from - run.first);
    const Shade* point = shade + (from - x0);
    double code = 0.0;
    double light = 0.0;
    const std::uint32_t points = to > from ? to - from : 0;
    for (std::uint32_t n = 0; n < points; ++n) {
        code += (static_cast<double>(point[n].code) - 255.0) * weight[n];
        light += (static_cast<double>(point[n].light) - 255.0) * weight[n];
    }
    lineSum_[cell] = {code, light};
}

void AreaScaler::addPoints(const Shade* shade, std::uint32_t count, std::uint32_t x0,
                           std::uint32_t step, std::uint32_t& lowCell, std::uint32_t& highCell) {
    const std::size_t columns = along_.first.size() - 1;
    std::size_t x = x0;
    for (std::uint32_t k = 0; k < count && x < columns; ++k, x += step) {
        const double code = static_cast<double>(shade[k].code) - 255.0;
        const double light = static_cast<double>(shade[k].light) - 255.0;
        const std::uint32_t b = along_.first[x];
        const std::uint32_t e = along_.first[x + 1];
        if ((code == 0.0 && light == 0.0) || b == e) {
            continue;
        }
        for (std::uint32_t t = b; t < e; ++t) {
            Sum& sum = lineSum_[along_.taps[t].cell];
            sum.code += code * along_.taps[t].weight;
            sum.light += light * along_.taps[t].weight;
        }
        lowCell = std::min(lowCell, along_.taps[b].cell);
        highCell = std::max(highCell, along_.taps[e - 1].cell);
    }
}

void AreaScaler::addRow(std::uint32_t y, const Shade* shade, std::uint32_t count, std::uint32_t x0,
                        std::uint32_t step) {
    if (!needsRow(y)) {
        return;  // a row that the fit cuts away (or beyond the picture)
    }
    const std::uint32_t rowFirst = across_.first[y];
    const std::uint32_t rowLast = across_.first[y + 1];
    const auto cells = static_cast<std::uint32_t>(transpose_ ? height_ : width_);
    const auto screenWidth = static_cast<std::uint32_t>(width_);
    std::uint32_t lowCell = cells;
    std::uint32_t highCell = 0;
    if (step == 1) {
        // Each cell's run summed on its own: the same additions in the same order as point by
        // point (adding a white point's zero changes no sum), without a store per point.
        const std::uint32_t end = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{x0} + count, neededEnd_));
        for (std::uint32_t c = 0; c < cells; ++c) {
            const Run& run = runs_[c];
            if (run.count == 0 || run.first >= end || run.first + run.count <= x0) {
                lineSum_[c] = {};
                continue;
            }
            addRun(run, c, shade, x0, end);
            lowCell = std::min(lowCell, c);
            highCell = c;
        }
    } else {
        lineSum_.fill({});
        addPoints(shade, count, x0, step, lowCell, highCell);
    }
    for (std::uint32_t t = rowFirst; t < rowLast; ++t) {
        const Tap& tap = across_.taps[t];
        for (std::uint32_t c = lowCell; c <= highCell && c < cells; ++c) {
            // A stored row is a screen row, or a screen column when turned.
            Sum& target =
                transpose_ ? sum_[c * screenWidth + tap.cell] : sum_[tap.cell * screenWidth + c];
            target.code += lineSum_[c].code * tap.weight;
            target.light += lineSum_[c].light * tap.weight;
        }
    }
}

void AreaScaler::finish(std::array<float, kMaxPoints>& code,
                        std::array<float, kMaxPoints>& light) const {
    // The shares of a cell add up to 1 only up to rounding: keep black and white exact.
    const auto exact = [](double v) {
        if (v < 1e-3) {
            return 0.0f;
        }
        return v > 255.0 - 1e-3 ? 255.0f : static_cast<float>(v);
    };
    for (std::size_t n = 0; n < static_cast<std::size_t>(width_ * height_); ++n) {
        code[n] = exact(255.0 + sum_[n].code);
        light[n] = exact(255.0 + sum_[n].light);
    }
}

}  // namespace tamrilo
