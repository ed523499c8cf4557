// Making the scaled grey picture one-bit: error diffusion, an ordered pattern or a threshold,
// on linear light or on sRGB code values.
#include <algorithm>

#include "import/Import.h"
#include "import/render/FitArea.h"
#include "import/render/Halftone.h"

namespace tamrilo {

namespace {

using Grey = std::array<float, kMaxPoints>;
using Dark = std::array<bool, kMaxPoints>;

// Spreads each point's error onto later neighbours; weights are {dx, dy, share}.
struct Spread {
    int dx;
    int dy;
    float share;
};

template <std::size_t N>
void diffuse(Grey grey, float threshold, const Spread (&spread)[N], const Machine& screen,
             Dark& dark) {
    const int kWidth = screen.width;
    const int kHeight = screen.height;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float v = grey[y * kWidth + x];
            const bool isDark = v < threshold;
            dark[y * kWidth + x] = isDark;
            // Black and white carry no error, so they stay exact.
            const float error = v - (isDark ? 0.0f : 255.0f);
            if (error == 0.0f) {
                continue;
            }
            for (const Spread& s : spread) {
                const int nx = x + s.dx;
                const int ny = y + s.dy;
                if (nx >= 0 && nx < kWidth && ny < kHeight) {
                    grey[ny * kWidth + nx] += error * s.share;
                }
            }
        }
    }
}

constexpr Spread kFloydSteinberg[] = {
    {1, 0, 7.0f / 16}, {-1, 1, 3.0f / 16}, {0, 1, 5.0f / 16}, {1, 1, 1.0f / 16}};
// Passes on only three quarters of the error, which keeps light and dark areas clean.
constexpr Spread kAtkinson[] = {{1, 0, 1.0f / 8}, {2, 0, 1.0f / 8}, {-1, 1, 1.0f / 8},
                                {0, 1, 1.0f / 8}, {1, 1, 1.0f / 8}, {0, 2, 1.0f / 8}};

constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

void ordered(const Grey& grey, int threshold, const Machine& screen, Dark& dark) {
    const int kWidth = screen.width;
    const int kHeight = screen.height;
    // The pattern's levels lie strictly between 0 and 255, so black and white stay so; the
    // threshold shifts them all, like a brightness. In linear light the levels are light.
    const float shift = static_cast<float>(threshold - 128);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float level = (static_cast<float>(kBayer[y % 8][x % 8]) + 0.5f) * 255.0f / 64.0f;
            const float v = grey[y * kWidth + x];
            dark[y * kWidth + x] = v <= 0.0f || (v < 255.0f && v < level + shift);
        }
    }
}

}  // namespace

void renderOneBit(const ScaledPicture& picture, const ImportOptions& options, ImageStore& store) {
    store.machine = picture.machine;
    const Machine& screen = store.screen();
    const int threshold = std::clamp(options.threshold, 0, 255);
    const Grey grey = toneValues(picture, options);
    // In linear light the split lies at half the light, and 128 shifts it by nothing.
    const float split = options.tone == Tone::Linear ? 127.5f + static_cast<float>(threshold - 128)
                                                     : static_cast<float>(threshold);
    Dark dark{};
    switch (options.dither) {
        case Dither::EvenDiffusion:
            diffuseEvenly(grey, split, picture.area, screen, dark);
            // Only the deep shadows and bright highlights, where rows of dots show; little
            // enough work for the window's own thread.
            spreadRows(grey, 16.0f, picture.area, screen, dark);
            break;
        case Dither::Optimized:
            // Started from the diffusion with its points spread over all the darker and
            // lighter tones, which is near already, so few passes follow.
            diffuseEvenly(grey, split, picture.area, screen, dark);
            spreadRows(grey, 64.0f, picture.area, screen, dark);
            optimiseHalftone(grey, picture.area, screen, dark);
            break;
        case Dither::FloydSteinberg:
            diffuse(grey, split, kFloydSteinberg, screen, dark);
            break;
        case Dither::Atkinson:
            diffuse(grey, split, kAtkinson, screen, dark);
            break;
        case Dither::Ordered:
            ordered(grey, threshold, screen, dark);
            break;
        case Dither::Threshold:
            // Always on code values: lines of half a point stay, as line art needs them.
            for (std::size_t n = 0; n < dark.size(); ++n) {
                dark[n] = grey[n] < static_cast<float>(threshold);
            }
            break;
    }
    // Inverting turns the picture, not the light margins the fit leaves around it.
    const ScreenArea& a = picture.area;
    const auto inPicture = [&a](int x, int y) {
        return x >= a.left && x < a.left + a.width && y >= a.top && y < a.top + a.height;
    };
    const int bytesPerRow = screen.bytesPerRow();
    for (int y = 0; y < screen.height; ++y) {
        for (int k = 0; k < bytesPerRow; ++k) {
            std::uint8_t byte = 0;
            for (int j = 0; j < 8; ++j) {
                const int x = 8 * k + j;
                const bool isDark =
                    dark[y * screen.width + x] != (options.invert && inPicture(x, y));
                byte = static_cast<std::uint8_t>(byte << 1 | (isDark ? 0 : 1));
            }
            store.B[bytesPerRow * y + k] = byte;
        }
    }
    rebuildPoints(store);
}

namespace {

std::string signedNumber(int n) {
    return (n > 0 ? "+" : "") + std::to_string(n);
}

}  // namespace

std::string importReport(const ScaledPicture& picture, const ImportOptions& options) {
    std::string line = picture.format + " " + std::to_string(picture.sourceWidth) + "×" +
                       std::to_string(picture.sourceHeight);
    if (picture.decodedWidth != 0) {
        line += " (verkleinert gelesen, " + std::to_string(picture.decodedWidth) + "×" +
                std::to_string(picture.decodedHeight) + ")";
    }
    line += " → " + std::to_string(picture.fittedWidth) + "×" +
            std::to_string(machineOf(picture.machine).height);
    // How the picture was laid onto the screen, in brackets; then how it was made one-bit.
    std::string layout;
    const auto add = [](std::string& to, std::string_view what) {
        if (!what.empty()) {
            to += (to.empty() ? "" : ", ") + std::string(what);
        }
    };
    // A moved or enlarged picture names the part of it left in the area, as the crop that
    // gives it.
    const bool quarter = picture.rotation == Rotation::Right || picture.rotation == Rotation::Left;
    Crop named = shownPart(quarter ? picture.sourceHeight : picture.sourceWidth,
                           quarter ? picture.sourceWidth : picture.sourceHeight, picture.fit,
                           placingOf(picture));
    if (named.width == 0) {
        named = picture.crop;
    }
    if (const Crop& c = named; c.width > 0) {
        add(layout, "Ausschnitt " + std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                        std::to_string(c.width) + "×" + std::to_string(c.height));
    }
    add(layout, choiceOf(kFits, picture.fit).report);
    add(layout, choiceOf(kRotations, picture.rotation).report);
    if (picture.flipHorizontal) {
        add(layout, choiceOf(kFlips, Flip::Horizontal).report);
    }
    if (picture.flipVertical) {
        add(layout, choiceOf(kFlips, Flip::Vertical).report);
    }
    if (!layout.empty()) {
        line += " (" + layout + ")";
    }
    line += ", " + std::string(choiceOf(kDithers, options.dither).report);
    if (options.dither == Dither::Threshold || options.threshold != kThreshold.initial) {
        line += " " + std::to_string(std::clamp(options.threshold, 0, 255));
    }
    std::string tones;
    add(tones, choiceOf(kTones, options.tone).report);
    if (const int b = std::clamp(options.brightness, kBrightness.min, kBrightness.max); b != 0) {
        add(tones, std::string(kBrightness.report) + " " + signedNumber(b));
    }
    if (const int c = std::clamp(options.contrast, kContrast.min, kContrast.max); c != 0) {
        add(tones, std::string(kContrast.report) + " " + signedNumber(c));
    }
    if (options.autoLevels) {
        add(tones, kAutoLevels.report);
    }
    if (options.invert) {
        add(tones, kInvert.report);
    }
    if (!tones.empty()) {
        line += ", " + tones;
    }
    return line;
}

}  // namespace tamrilo
