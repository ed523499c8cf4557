// The error the eye sees from a step away, for the renderings' tests and their benchmark:
// the points and the wanted light (the screen's size, 0 dark to 1 light) both blurred by a
// Gaussian, the RMS of their difference over an area.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "E500Sizes.h"
#include "import/Import.h"

namespace tamrilo::test {

// Out to three sigma each side, summing to 1.
inline std::vector<double> gaussian(double sigma) {
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> g;
    double sum = 0;
    for (int d = -r; d <= r; ++d) {
        g.push_back(std::exp(-d * d / (2 * sigma * sigma)));
        sum += g.back();
    }
    for (double& v : g) {
        v /= sum;
    }
    return g;
}

// The kernel's autocorrelation, at shifts from -(size - 1) to size - 1: what a change of one
// point does to the blurred squared error of another, along one axis.
inline std::vector<double> autocorrelation(const std::vector<double>& g) {
    const int n = static_cast<int>(g.size());
    std::vector<double> out(2 * n - 1, 0.0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            out[i - j + n - 1] += g[i] * g[j];
        }
    }
    return out;
}

// Blurred with the screen's edge points repeated beyond it.
inline std::vector<double> blurred(const std::vector<double>& f, double sigma) {
    const std::vector<double> g = gaussian(sigma);
    const int r = static_cast<int>(g.size() / 2);
    std::vector<double> rows(f.size()), out(f.size());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            double s = 0;
            for (int d = -r; d <= r; ++d) {
                s += g[d + r] * f[y * kWidth + std::clamp(x + d, 0, kWidth - 1)];
            }
            rows[y * kWidth + x] = s;
        }
    }
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            double s = 0;
            for (int d = -r; d <= r; ++d) {
                s += g[d + r] * rows[std::clamp(y + d, 0, kHeight - 1) * kWidth + x];
            }
            out[y * kWidth + x] = s;
        }
    }
    return out;
}

// 0 for the same light everywhere in the area, 1 for black against white.
inline double seenError(const std::vector<double>& points, const std::vector<double>& wanted,
                        const ScreenArea& a, double sigma) {
    const std::vector<double> p = blurred(points, sigma), q = blurred(wanted, sigma);
    double s = 0;
    for (int y = a.top; y < a.top + a.height; ++y) {
        for (int x = a.left; x < a.left + a.width; ++x) {
            s += (p[y * kWidth + x] - q[y * kWidth + x]) * (p[y * kWidth + x] - q[y * kWidth + x]);
        }
    }
    return std::sqrt(s / (a.width * a.height));
}

}  // namespace tamrilo::test
