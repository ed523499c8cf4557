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
                                       int screenSize, bool reversed) {
    // In units where a source point spans T = placement.size and a cell spans S = sourceSize,
    // source point s covers [s*T, (s+1)*T) and cell c of the picture covers [c*S, (c+1)*S).
    const std::int64_t whole = std::max<std::uint32_t>(sourceSize, 1);
    const std::int64_t S = placement.span > 0 ? placement.span : whole;
    const std::int64_t T = placement.size;
    struct Entry {
        std::uint32_t source;
        Tap tap;
    };
    std::vector<Entry> entries;
    const std::int64_t end =
        placement.end > 0 ? std::min<std::int64_t>(placement.end, screenSize) : screenSize;
    for (int cell = 0; cell < end; ++cell) {
        const std::int64_t c = cell - placement.offset;
        if (c < 0 || c >= T) {
            continue;  // a margin
        }
        const std::int64_t lo = c * S;
        const std::int64_t hi = lo + S;
        for (std::int64_t s = lo / T; s * T < hi && s < S; ++s) {
            const std::int64_t overlap = std::min(hi, (s + 1) * T) - std::max(lo, s * T);
            const std::int64_t seen = s + placement.first;  // the point in the whole picture
            if (seen >= whole) {
                continue;
            }
            entries.push_back({static_cast<std::uint32_t>(reversed ? whole - 1 - seen : seen),
                               {static_cast<std::uint32_t>(cell),
                                static_cast<float>(static_cast<double>(overlap) / S)}});
        }
    }
    Axis axis;
    axis.first.assign(static_cast<std::size_t>(whole) + 1, 0);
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
                       Orientation turn)
    : transpose_(turn.transpose),
      along_(turn.transpose ? buildAxis(width, rows, kHeight, turn.flipY)
                            : buildAxis(width, columns, kWidth, turn.flipX)),
      across_(turn.transpose ? buildAxis(height, columns, kWidth, turn.flipX)
                             : buildAxis(height, rows, kHeight, turn.flipY)) {}

void AreaScaler::addRow(std::uint32_t y, const Shade* shade, std::uint32_t count, std::uint32_t x0,
                        std::uint32_t step) {
    if (y >= across_.first.size() - 1) {  // not y + 1: that wraps at the top of the range
        return;
    }
    const std::uint32_t rowFirst = across_.first[y];
    const std::uint32_t rowLast = across_.first[y + 1];
    if (rowFirst == rowLast) {
        return;  // a row that the fit cuts away
    }
    lineSum_.fill({});
    const std::uint32_t cells = transpose_ ? kHeight : kWidth;
    std::uint32_t lowCell = cells;
    std::uint32_t highCell = 0;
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
    for (std::uint32_t t = rowFirst; t < rowLast; ++t) {
        const Tap& tap = across_.taps[t];
        for (std::uint32_t c = lowCell; c <= highCell && c < cells; ++c) {
            // A stored row is a screen row, or a screen column when turned.
            Sum& target = transpose_ ? sum_[c * kWidth + tap.cell] : sum_[tap.cell * kWidth + c];
            target.code += lineSum_[c].code * tap.weight;
            target.light += lineSum_[c].light * tap.weight;
        }
    }
}

void AreaScaler::finish(std::array<float, kWidth * kHeight>& code,
                        std::array<float, kWidth * kHeight>& light) const {
    // The shares of a cell add up to 1 only up to rounding: keep black and white exact.
    const auto exact = [](double v) {
        if (v < 1e-3) {
            return 0.0f;
        }
        return v > 255.0 - 1e-3 ? 255.0f : static_cast<float>(v);
    };
    for (std::size_t n = 0; n < code.size(); ++n) {
        code[n] = exact(255.0 + sum_[n].code);
        light[n] = exact(255.0 + sum_[n].light);
    }
}

}  // namespace tamrilo
