/*
 * Works out, for columns and rows separately, how many screen cells a picture takes, at which cell
 * it starts and which of its points fill them. fitPicture sets size and centring, fitPart puts a
 * crop's size through it and then records where the crop lies, and moveAndZoom adjusts the result;
 * fitPlaced runs them in that order. shownPart goes the other way, from the cells left in the area
 * back to picture points. Nothing is kept between calls.
 */
#include "import/render/FitArea.h"

#include <algorithm>
#include <utility>

namespace tamrilo {

namespace {

std::int64_t roundedRatio(std::int64_t num, std::int64_t den) {
    // Rounds halves up in whole numbers: 7 over 2 gives (14 + 2) / 4 = 4. Needs num not negative
    // and den above zero.
    return (2 * num + den) / (2 * den);
}

// Centred; a picture larger than the area is cut evenly on both sides.
std::int64_t centred(std::int64_t size, int area) {
    const std::int64_t d = area - size;
    // Rounds down for either sign, where plain division would round a negative d towards zero:
    // size 243 in 240 gives d = -3 and offset -2, so two cells are cut at the start and one at the
    // end.
    return d >= 0 ? d / 2 : -((-d + 1) / 2);
}

// The picture's size in an area of areaWidth x kHeight cells: {columns, rows}.
std::pair<std::int64_t, std::int64_t> scaledSize(std::uint32_t width, std::uint32_t height, Fit fit,
                                                 int areaWidth, int kHeight) {
    // A zero side counts as 1, because both sides serve as divisors below.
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
            // For 100 x 50 in 240 x 32, 3200 is less than 12000, so it is not wider: contain gives
            // 64 x 32, cover 240 x 120.
            if (wider == (fit == Fit::Contain)) {
                return {areaWidth, std::max<std::int64_t>(1, roundedRatio(h * areaWidth, w))};
            }
            return {std::max<std::int64_t>(1, roundedRatio(w * kHeight, h)), kHeight};
        }
    }
    return {areaWidth, kHeight};
}

}  // namespace

Fitting fitPicture(std::uint32_t width, std::uint32_t height, Fit fit, int areaWidth,
                   const Machine& screen) {
    const int kWidth = screen.width;
    const int kHeight = screen.height;
    if (width == static_cast<std::uint32_t>(kWidth) &&
        height == static_cast<std::uint32_t>(kHeight)) {
        // A whole screen drawn elsewhere: its points are the screen's.
        Fitting whole;
        whole.columns = {kWidth, 0, kWidth, 0, 0};
        whole.rows = {kHeight, 0, kHeight, 0, 0};
        whole.areaWidth = kWidth;
        return whole;
    }
    const int area = std::clamp(areaWidth, 1, kWidth);
    const auto [columns, rows] = scaledSize(width, height, fit, area, kHeight);
    Fitting f;
    f.columns = {columns, centred(columns, area), area, 0, 0};
    f.rows = {rows, centred(rows, kHeight), kHeight, 0, 0};
    f.areaWidth = area;
    return f;
}

Fitting fitPart(std::uint32_t width, std::uint32_t height, Fit fit, int areaWidth, const Crop& crop,
                const Machine& screen) {
    if (crop.width <= 0 || crop.height <= 0) {
        return fitPicture(width, height, fit, areaWidth, screen);
    }
    const std::int64_t x = std::max(crop.x, 0);
    const std::int64_t y = std::max(crop.y, 0);
    if (x >= width || y >= height) {
        // This placement is the whole picture's, so a caller has to check `outside` before using
        // it.
        Fitting none = fitPicture(width, height, fit, areaWidth, screen);
        none.outside = true;
        return none;
    }
    const std::int64_t w = std::min<std::int64_t>(crop.width, width - x);
    const std::int64_t h = std::min<std::int64_t>(crop.height, height - y);
    // The crop is fitted as if it were a picture of its own, so one of exactly the screen's size
    // also lands point for point. Only first and span tie it back to the full picture.
    Fitting f = fitPicture(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), fit,
                           areaWidth, screen);
    f.columns.first = x;
    f.columns.span = w;
    f.rows.first = y;
    f.rows.span = h;
    f.part = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    return f;
}

void moveAndZoom(Fitting& fitting, Fit fit, int zoom, int shiftX, int shiftY) {
    if (fit == Fit::Stretch) {
        return;
    }
    const std::int64_t percent = std::clamp(zoom, kZoom.min, kZoom.max);
    const auto apply = [percent](Placement& p, int shift) {
        const std::int64_t size = std::max<std::int64_t>(1, (p.size * percent + 50) / 100);
        // Must run before p.size is overwritten. Size 64 at offset 88 with 150 per cent becomes 96
        // at 72, and the middle stays at 120.
        p.offset -= (size - p.size) / 2;
        p.offset += shift;
        p.size = size;
    };
    apply(fitting.columns, shiftX);
    apply(fitting.rows, shiftY);
}

Placing placingOf(const ImportOptions& o) {
    // The values are matched by position, so the order must follow Placing's members; swapped ints
    // would still compile.
    return {o.machine, o.areaWidth, o.crop, o.zoom, o.shiftX, o.shiftY};
}

Placing placingOf(const ScaledPicture& p) {
    return {p.machine, p.areaWidth, p.crop, p.zoom, p.shiftX, p.shiftY};
}

Fitting fitPlaced(std::uint32_t width, std::uint32_t height, Fit fit, const Placing& placing) {
    Fitting f =
        fitPart(width, height, fit, placing.areaWidth, placing.crop, machineOf(placing.machine));
    // Comes after the crop, since it enlarges the size the fit has given.
    moveAndZoom(f, fit, placing.zoom, placing.shiftX, placing.shiftY);
    return f;
}

Crop shownPart(std::uint32_t width, std::uint32_t height, Fit fit, const Placing& placing) {
    if (fit == Fit::Stretch ||
        (placing.zoom == 100 && placing.shiftX == 0 && placing.shiftY == 0)) {
        return {};
    }
    const Fitting f = fitPlaced(width, height, fit, placing);
    // The points of [from, to) that the cells left in the area cover.
    const auto along = [](const Placement& p, std::int64_t seen, std::int64_t& from,
                          std::int64_t& to) {
        const std::int64_t first = std::max<std::int64_t>(0, p.offset);
        const std::int64_t last = std::min(p.end, p.offset + p.size);
        if (first >= last) {
            return false;
        }
        // Span 0 means no crop. Otherwise counting starts at the crop's first point, so the result
        // is in the full picture's points.
        const std::int64_t start = p.span > 0 ? p.first : 0;
        const std::int64_t points = p.span > 0 ? p.span : seen;
        // The start rounds down and the end up, to include points partly seen. With 100 points on
        // 480 cells at offset -119 and an area of 240, from is 24 and to is 75.
        from = start + (first - p.offset) * points / p.size;
        to = std::min(seen, start + ((last - p.offset) * points + p.size - 1) / p.size);
        return from < to;
    };
    std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!along(f.columns, width, x0, x1) || !along(f.rows, height, y0, y1) ||
        (x0 == 0 && y0 == 0 && x1 == width && y1 == height)) {
        return {};
    }
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

void cropInDecoded(Placement& p, std::uint32_t seen, std::uint32_t decoded) {
    if (p.span > 0 && decoded != seen && seen > 0) {
        // Start rounds down and span to the nearest, at least 1, so a crop inside the seen size
        // stays inside a decoded size above zero. Call it once per placement: a second call would
        // scale again.
        p.first = p.first * decoded / seen;
        p.span = std::max<std::int64_t>(1, (p.span * decoded + seen / 2) / seen);
    }
}

std::string cropOutside(const Crop& c, std::uint32_t width, std::uint32_t height) {
    // Shows the crop as passed, not cut to the picture.
    return "Der Ausschnitt " + std::to_string(c.x) + "," + std::to_string(c.y) + " " +
           std::to_string(c.width) + "×" + std::to_string(c.height) + " liegt nicht im Bild (" +
           std::to_string(width) + " × " + std::to_string(height) + " Punkte).";
}

}  // namespace tamrilo
