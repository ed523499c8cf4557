// The values a rendering works on, in the chosen tone, after the tone controls: auto levels
// stretch the picture's 1st to 99th percentile to the whole range, contrast spreads the values
// about the middle, brightness shifts them. Margins stay light.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "import/Import.h"

namespace tamrilo {

std::array<float, kMaxPoints> toneValues(const ScaledPicture& picture,
                                         const ImportOptions& options) {
    const bool light = options.tone == Tone::Linear && options.dither != Dither::Threshold;
    std::array<float, kMaxPoints> values = light ? picture.light : picture.grey;
    const int kWidth = machineOf(picture.machine).width;
    const int kHeight = machineOf(picture.machine).height;
    const int brightness = std::clamp(options.brightness, kBrightness.min, kBrightness.max);
    const int contrast = std::clamp(options.contrast, kContrast.min, kContrast.max);
    if (brightness == 0 && contrast == 0 && !options.autoLevels) {
        return values;
    }
    const ScreenArea& a = picture.area;
    const int left = std::clamp(a.left, 0, kWidth);
    const int top = std::clamp(a.top, 0, kHeight);
    const int right = std::clamp(a.left + a.width, left, kWidth);
    const int bottom = std::clamp(a.top + a.height, top, kHeight);
    if (right == left || bottom == top) {
        return values;
    }
    double low = 0.0;
    double scale = 1.0;
    if (options.autoLevels) {
        std::vector<float> area;
        area.reserve(static_cast<std::size_t>((right - left) * (bottom - top)));
        for (int y = top; y < bottom; ++y) {
            area.insert(area.end(), values.begin() + y * kWidth + left,
                        values.begin() + y * kWidth + right);
        }
        const auto at = [&](double share) {
            const auto n =
                static_cast<std::ptrdiff_t>(share * static_cast<double>(area.size() - 1));
            std::nth_element(area.begin(), area.begin() + n, area.end());
            return static_cast<double>(area[static_cast<std::size_t>(n)]);
        };
        const double high = at(0.99);
        low = at(0.01);
        // A flat picture has no range to stretch.
        if (high - low > 0.5) {
            scale = 255.0 / (high - low);
        } else {
            low = 0.0;
        }
    }
    // From flat (-100) through unchanged (0) to a hard split at the middle (100).
    const double slope = std::tan(std::numbers::pi / 4 * (1.0 + contrast / 100.0));
    const double shift = brightness * 255.0 / 100.0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            float& v = values[y * kWidth + x];
            const double stretched = (v - low) * scale;
            const double spread = 127.5 + (stretched - 127.5) * slope;
            v = static_cast<float>(std::clamp(spread + shift, 0.0, 255.0));
        }
    }
    return values;
}

}  // namespace tamrilo
