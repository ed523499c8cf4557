// The optimised halftone: a direct search on the error the eye sees. The error is the
// difference between the points and the wanted light, blurred by Gaussians of about the
// width the eye merges from a step away; its square sum changes by a formula in the error
// blurred by the Gaussians' autocorrelation, kept for the whole screen, so each trial costs
// a few operations and only accepted changes touch the neighbourhood.
#include <algorithm>
#include <cmath>
#include <vector>

#include "import/render/Halftone.h"
#include "import/render/SeenBlur.h"

namespace tamrilo {

namespace {

constexpr int kMaxPasses = 16;

// The blurs the error is measured with, and their weights: the two distances the results are
// judged at, and a wide one that holds the local share of light points, without which sparse
// points in deep shadows and highlights would vanish.
const SeenKernel& kernel() {
    static const SeenKernel k({{1.0, 2.0}, {1.5, 1.0}, {6.0, 10.0}});
    return k;
}

}  // namespace

void optimiseHalftone(const ScreenValues& light, const ScreenArea& area, const Machine& screen,
                      ScreenDark& dark) {
    const int kWidth = screen.width;
    const int kHeight = screen.height;
    const SeenKernel& k = kernel();
    const int r = k.radius();
    const int left = std::clamp(area.left, 0, kWidth);
    const int top = std::clamp(area.top, 0, kHeight);
    const int right = std::clamp(area.left + area.width, left, kWidth);
    const int bottom = std::clamp(area.top + area.height, top, kHeight);
    // The error (points' light minus wanted light, 0 to 1), and it blurred by the kernel.
    std::vector<float> blurred(kWidth * kHeight, 0.0f);
    const auto spread = [&](int x, int y, float amount) {
        for (int yy = std::max(0, y - r); yy <= std::min(kHeight - 1, y + r); ++yy) {
            float* row = &blurred[static_cast<std::size_t>(yy * kWidth)];
            for (int xx = std::max(0, x - r); xx <= std::min(kWidth - 1, x + r); ++xx) {
                row[xx] += amount * k(xx - x, yy - y);
            }
        }
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int n = y * kWidth + x;
            const float wanted = std::clamp(light[n], 0.0f, 255.0f) / 255.0f;
            const float error = (dark[n] ? 0.0f : 1.0f) - wanted;
            if (error != 0.0f) {
                spread(x, y, error);
            }
        }
    }
    const float centre = k(0, 0);
    constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                       {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        int changes = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const int n = y * kWidth + x;
                // Turning this point light adds 1 to the error, dark takes 1 off.
                const float a = dark[n] ? 1.0f : -1.0f;
                float best = 2.0f * a * blurred[n] + centre;
                int partner = -1;
                for (const auto& [dx, dy] : kNeighbours) {
                    const int mx = x + dx;
                    const int my = y + dy;
                    if (mx < left || mx >= right || my < top || my >= bottom) {
                        continue;
                    }
                    const int m = my * kWidth + mx;
                    if (dark[m] == dark[n]) {
                        continue;
                    }
                    const float change =
                        2.0f * a * (blurred[n] - blurred[m]) + 2.0f * (centre - k(dx, dy));
                    if (change < best) {
                        best = change;
                        partner = m;
                    }
                }
                // Only clear gains, so that rounding cannot make two changes undo each other.
                if (best >= -1e-6f) {
                    continue;
                }
                dark[n] = !dark[n];
                spread(x, y, a);
                if (partner >= 0) {
                    dark[partner] = !dark[partner];
                    spread(partner % kWidth, partner / kWidth, -a);
                }
                ++changes;
            }
        }
        if (changes == 0) {
            break;
        }
    }
}

}  // namespace tamrilo
