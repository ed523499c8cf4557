#include "import/FitArea.h"

#include <algorithm>
#include <utility>

namespace tamrilo {

namespace {

std::int64_t roundedRatio(std::int64_t num, std::int64_t den) {
    return (2 * num + den) / (2 * den);
}

// Centred; a picture larger than the area is cut evenly on both sides.
std::int64_t centred(std::int64_t size, int area) {
    const std::int64_t d = area - size;
    return d >= 0 ? d / 2 : -((-d + 1) / 2);
}

// The picture's size in an area of areaWidth x kHeight cells: {columns, rows}.
std::pair<std::int64_t, std::int64_t> scaledSize(std::uint32_t width, std::uint32_t height, Fit fit,
                                                 int areaWidth) {
    const std::int64_t w = std::max<std::uint32_t>(width, 1);
    const std::int64_t h = std::max<std::uint32_t>(height, 1);
    switch (fit) {
        case Fit::Stretch:
            return {areaWidth, kHeight};
        case Fit::None:
            return {w, h};
        case Fit::Contain:
        case Fit::Cover: {
            // Wider than the area's aspect: contain fills the width, cover the height.
            const bool wider = w * kHeight >= h * areaWidth;
            if (wider == (fit == Fit::Contain)) {
                return {areaWidth, std::max<std::int64_t>(1, roundedRatio(h * areaWidth, w))};
            }
            return {std::max<std::int64_t>(1, roundedRatio(w * kHeight, h)), kHeight};
        }
    }
    return {areaWidth, kHeight};
}

}  // namespace

Fitting fitPicture(std::uint32_t width, std::uint32_t height, Fit fit, int areaWidth) {
    if (width == kWidth && height == kHeight) {
        // A whole screen drawn elsewhere: its points are the screen's.
        return {{kWidth, 0, kWidth}, {kHeight, 0, kHeight}, kWidth};
    }
    const int area = std::clamp(areaWidth, 1, kWidth);
    const auto [columns, rows] = scaledSize(width, height, fit, area);
    return {{columns, centred(columns, area), area}, {rows, centred(rows, kHeight), kHeight}, area};
}

}  // namespace tamrilo
