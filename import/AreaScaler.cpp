#include "import/AreaScaler.h"

#include <algorithm>
#include <cmath>

namespace tamrilo {

namespace {

std::int64_t roundedRatio(std::int64_t num, std::int64_t den) {
    return (2 * num + den) / (2 * den);
}

// The picture's size on the screen: {columns, rows}.
std::pair<std::int64_t, std::int64_t> scaledSize(std::uint32_t width, std::uint32_t height,
                                                 Fit fit) {
    const std::int64_t w = std::max<std::uint32_t>(width, 1);
    const std::int64_t h = std::max<std::uint32_t>(height, 1);
    switch (fit) {
        case Fit::Stretch:
            return {kWidth, kHeight};
        case Fit::None:
            return {w, h};
        case Fit::Contain:
        case Fit::Cover: {
            // Wider than the screen's aspect: contain fills the width, cover the height.
            const bool wider = w * kHeight >= h * kWidth;
            if (wider == (fit == Fit::Contain)) {
                return {kWidth, std::max<std::int64_t>(1, roundedRatio(h * kWidth, w))};
            }
            return {std::max<std::int64_t>(1, roundedRatio(w * kHeight, h)), kHeight};
        }
    }
    return {kWidth, kHeight};
}

// Centred; a picture larger than the screen is cut evenly on both sides.
std::int64_t centred(std::int64_t size, int screen) {
    const std::int64_t d = screen - size;
    return d >= 0 ? d / 2 : -((-d + 1) / 2);
}

}  // namespace

Placement placeColumns(std::uint32_t width, std::uint32_t height, Fit fit) {
    const std::int64_t size = scaledSize(width, height, fit).first;
    return {size, centred(size, kWidth)};
}

Placement placeRows(std::uint32_t width, std::uint32_t height, Fit fit) {
    const std::int64_t size = scaledSize(width, height, fit).second;
    return {size, centred(size, kHeight)};
}

AreaScaler::Axis AreaScaler::buildAxis(std::uint32_t sourceSize, Placement placement,
                                       int screenSize) {
    // In units where a source point spans T = placement.size and a cell spans S = sourceSize,
    // source point s covers [s*T, (s+1)*T) and cell c of the picture covers [c*S, (c+1)*S).
    const std::int64_t S = std::max<std::uint32_t>(sourceSize, 1);
    const std::int64_t T = placement.size;
    struct Entry {
        std::uint32_t source;
        Tap tap;
    };
    std::vector<Entry> entries;
    for (int cell = 0; cell < screenSize; ++cell) {
        const std::int64_t c = cell - placement.offset;
        if (c < 0 || c >= T) {
            continue;  // a margin
        }
        const std::int64_t lo = c * S;
        const std::int64_t hi = lo + S;
        for (std::int64_t s = lo / T; s * T < hi && s < S; ++s) {
            const std::int64_t overlap = std::min(hi, (s + 1) * T) - std::max(lo, s * T);
            entries.push_back({static_cast<std::uint32_t>(s),
                               {static_cast<std::uint32_t>(cell),
                                static_cast<float>(static_cast<double>(overlap) / S)}});
        }
    }
    Axis axis;
    axis.first.assign(static_cast<std::size_t>(S) + 1, 0);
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

std::vector<AreaScaler::Run> AreaScaler::buildRuns(const Axis& axis) {
    std::vector<Run> runs;
    for (std::uint32_t s = 0; s + 1 < axis.first.size(); ++s) {
        const std::uint32_t b = axis.first[s];
        const std::uint32_t e = axis.first[s + 1];
        for (std::uint32_t t = b; t < e; ++t) {
            const Tap& tap = axis.taps[t];
            if (e - b == 1 && !runs.empty() && runs.back().end == s &&
                runs.back().tap.cell == tap.cell && runs.back().tap.weight == tap.weight) {
                ++runs.back().end;
            } else {
                runs.push_back({s, s + 1, tap});
            }
        }
    }
    return runs;
}

AreaScaler::AreaScaler(std::uint32_t width, std::uint32_t height, Placement columns, Placement rows)
    : columns_(buildAxis(width, columns, kWidth)),
      rows_(buildAxis(height, rows, kHeight)),
      runs_(buildRuns(columns_)) {}

void AreaScaler::addColumns(const float* grey, std::uint32_t count, std::uint32_t x0,
                            std::uint32_t step, std::uint32_t& lowCell, std::uint32_t& highCell) {
    const std::size_t columns = columns_.first.size() - 1;
    std::size_t x = x0;
    for (std::uint32_t k = 0; k < count && x < columns; ++k, x += step) {
        const double v = static_cast<double>(grey[k]) - 255.0;
        const std::uint32_t b = columns_.first[x];
        const std::uint32_t e = columns_.first[x + 1];
        if (v == 0.0 || b == e) {
            continue;
        }
        for (std::uint32_t t = b; t < e; ++t) {
            rowSum_[columns_.taps[t].cell] += v * columns_.taps[t].weight;
        }
        lowCell = std::min(lowCell, columns_.taps[b].cell);
        highCell = std::max(highCell, columns_.taps[e - 1].cell);
    }
}

void AreaScaler::addRuns(const float* grey, std::uint32_t count, std::uint32_t x0,
                         std::uint32_t& lowCell, std::uint32_t& highCell) {
    const std::uint64_t end = std::uint64_t{x0} + count;
    auto run = std::upper_bound(runs_.begin(), runs_.end(), x0,
                                [](std::uint32_t x, const Run& r) { return x < r.end; });
    for (; run != runs_.end() && run->begin < end; ++run) {
        const std::uint32_t lo = std::max(run->begin, x0);
        const auto hi = static_cast<std::uint32_t>(std::min<std::uint64_t>(run->end, end));
        // Four sums, so that the additions need not wait for one another.
        double s[4] = {};
        const float* p = grey + (lo - x0);
        const std::uint32_t n = hi - lo;
        std::uint32_t k = 0;
        for (; k + 4 <= n; k += 4) {
            s[0] += p[k];
            s[1] += p[k + 1];
            s[2] += p[k + 2];
            s[3] += p[k + 3];
        }
        for (; k < n; ++k) {
            s[0] += p[k];
        }
        const double v = (s[0] + s[1]) + (s[2] + s[3]) - 255.0 * n;
        if (v != 0.0) {
            rowSum_[run->tap.cell] += v * run->tap.weight;
            lowCell = std::min(lowCell, run->tap.cell);
            highCell = std::max(highCell, run->tap.cell);
        }
    }
}

void AreaScaler::addRow(std::uint32_t y, const float* grey, std::uint32_t count, std::uint32_t x0,
                        std::uint32_t step) {
    if (y >= rows_.first.size() - 1) {
        return;
    }
    const std::uint32_t rowFirst = rows_.first[y];
    const std::uint32_t rowLast = rows_.first[y + 1];
    if (rowFirst == rowLast) {
        return;  // a row that the fit cuts away
    }
    rowSum_.fill(0.0);
    std::uint32_t lowCell = kWidth;
    std::uint32_t highCell = 0;
    if (step == 1) {
        addRuns(grey, count, x0, lowCell, highCell);
    } else {
        addColumns(grey, count, x0, step, lowCell, highCell);
    }
    for (std::uint32_t t = rowFirst; t < rowLast; ++t) {
        const Tap& tap = rows_.taps[t];
        double* target = &sum_[tap.cell * kWidth];
        for (std::uint32_t c = lowCell; c <= highCell && c < kWidth; ++c) {
            target[c] += rowSum_[c] * tap.weight;
        }
    }
}

void AreaScaler::finish(std::array<float, kWidth * kHeight>& out) const {
    for (std::size_t n = 0; n < out.size(); ++n) {
        double v = 255.0 + sum_[n];
        // The shares of a cell add up to 1 only up to rounding: keep black and white exact.
        if (v < 1e-3) {
            v = 0.0;
        } else if (v > 255.0 - 1e-3) {
            v = 255.0;
        }
        out[n] = static_cast<float>(v);
    }
}

}  // namespace tamrilo
