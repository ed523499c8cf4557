// Error diffusion that keeps sparse points spread out. Plain Floyd-Steinberg in raster order
// starts each dark or light area with an empty error store: a dark grey must first gather
// half a point of light row by row, so the top rows of a 32-row screen stay solid and the
// few points it finally sets line up in rows. Here rows like the picture's first run ahead
// of it (their points are dropped), their store started part full, so that the picture
// begins with the store as it stands after many rows; the rows run in turn left and right,
// and a little noise on the threshold near black and white breaks up the chains the weights
// would lay.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "import/render/Halftone.h"

namespace tamrilo {

namespace {

// The same number in [0, 1) for the same point every time.
float noise(int x, int y, std::uint32_t salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9e3779b1u ^
                      static_cast<std::uint32_t>(y) * 0x85ebca77u ^ salt;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// How far the threshold moves either way; more would add grain to the middle tones.
constexpr float kThresholdNoise = 0.08f * 255.0f;
// Values this near black or white get some of it, the nearer the more.
constexpr float kNoiseReach = 64.0f;
// The rows run ahead of the picture.
constexpr int kLeadRows = 96;

}  // namespace

void diffuseEvenly(const ScreenValues& input, float split, const ScreenArea& area,
                   const Machine& screen, ScreenDark& dark) {
    const int kWidth = screen.width;
    const int kHeight = screen.height;
    // The screen's rows with the lead rows before the picture's first.
    const int first = area.top >= 0 && area.top < kHeight ? area.top : 0;
    const int rows = kHeight + kLeadRows;
    std::vector<float> grey(static_cast<std::size_t>(rows * kWidth));
    const auto screenRow = [&](int row) {
        return row < first ? row : row < first + kLeadRows ? -1 : row - kLeadRows;
    };
    for (int row = 0; row < rows; ++row) {
        const int y = screenRow(row);
        for (int x = 0; x < kWidth; ++x) {
            grey[row * kWidth + x] = input[(y < 0 ? first : y) * kWidth + x];
        }
    }
    // After many rows of a flat grey below the split the error a point carries lies between
    // none and the split; above it, likewise negative. Black and white stay exact.
    for (int x = 0; x < kWidth; ++x) {
        float& v = grey[first * kWidth + x];
        if (v > 0.0f && v < 255.0f) {
            v += 0.5f * (split - v) * noise(x, 0, 0x5bd1e995u);
        }
    }
    for (int row = 0; row < rows; ++row) {
        const int y = screenRow(row);
        const bool right = row % 2 == 0;
        const int step = right ? 1 : -1;
        for (int i = 0; i < kWidth; ++i) {
            const int x = right ? i : kWidth - 1 - i;
            const float v = grey[row * kWidth + x];
            // Only near black and white, where chains of points show; the middle tones keep
            // the plain weights' finer texture.
            const float given = input[(y < 0 ? first : y) * kWidth + x];
            const float edge = std::min(given, 255.0f - given);
            const float amount =
                kThresholdNoise * std::clamp(1.0f - edge / kNoiseReach, 0.0f, 1.0f);
            const float threshold = split + amount * (2.0f * noise(x, row, 0) - 1.0f);
            const bool isDark = v <= 0.0f || (v < 255.0f && v < threshold);
            if (y >= 0) {
                dark[y * kWidth + x] = isDark;
            }
            const float error = v - (isDark ? 0.0f : 255.0f);
            if (error == 0.0f) {
                continue;
            }
            const auto add = [&](int dx, int dy, float share) {
                const int nx = x + dx * step;
                const int ny = row + dy;
                if (nx >= 0 && nx < kWidth && ny < rows) {
                    grey[ny * kWidth + nx] += error * share;
                }
            };
            add(1, 0, 7.0f / 16);
            add(-1, 1, 3.0f / 16);
            add(0, 1, 5.0f / 16);
            add(1, 1, 1.0f / 16);
        }
    }
}

}  // namespace tamrilo
