/*
 * Each Gaussian is sampled, scaled to sum 1 and correlated with itself along one axis; the
 * products of two such values then fill a square, since a Gaussian separates by axis. The
 * constructor adds these weighted squares in double and rounds only the finished sums.
 */
#include "import/render/SeenBlur.h"

#include <algorithm>
#include <cmath>

namespace tamrilo {

namespace {

// A sampled Gaussian of sum 1, correlated with itself.
std::vector<double> autocorrelation(double sigma) {
    const std::vector<double> g = sampledGaussian(sigma);
    const int r = static_cast<int>(g.size() / 2);
    std::vector<double> a(static_cast<std::size_t>(4 * r + 1), 0.0);
    for (int i = 0; i <= 2 * r; ++i) {
        for (int j = 0; j <= 2 * r; ++j) {
            // Lag i - j runs from -2r to 2r, so index 2r is lag 0: sigma 1.0 gives r = 3, 7
            // samples and 13 lags.
            a[i - j + 2 * r] += g[i] * g[j];
        }
    }
    return a;
}

}  // namespace

std::vector<double> sampledGaussian(double sigma) {
    const int r = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<double> g(static_cast<std::size_t>(2 * r + 1));
    double sum = 0;
    for (int d = -r; d <= r; ++d) {
        g[d + r] = std::exp(-d * d / (2 * sigma * sigma));
        sum += g[d + r];
    }
    for (double& v : g) {
        v /= sum;
    }
    return g;
}

float onGrid(double value) {
    return static_cast<float>(std::round(value * 16777216.0) / 16777216.0);
}

SeenKernel::SeenKernel(std::initializer_list<Blur> blurs) {
    for (const Blur& b : blurs) {
        // The widest blur sets the size: sigmas 1.0 and 1.5 reach 6 and 10, so the side is 21 and
        // the narrower square lies centred inside.
        radius_ = std::max(radius_, 2 * static_cast<int>(std::ceil(3.0 * b.sigma)));
    }
    side_ = 2 * radius_ + 1;
    std::vector<double> sums(static_cast<std::size_t>(side_ * side_), 0.0);
    for (const Blur& b : blurs) {
        const std::vector<double> a = autocorrelation(b.sigma);
        const int r = static_cast<int>(a.size() / 2);
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                sums[static_cast<std::size_t>((dy + radius_) * side_ + dx + radius_)] +=
                    b.weight * a[dx + r] * a[dy + r];
            }
        }
    }
    values_.resize(sums.size());
    std::transform(sums.begin(), sums.end(), values_.begin(), onGrid);
}

}  // namespace tamrilo
