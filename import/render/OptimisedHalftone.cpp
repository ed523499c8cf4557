// The optimised halftone: a direct search on the error the eye sees. The error is the
// difference between the points and the wanted light, blurred by Gaussians of about the
// width the eye merges from a step away; its square sum changes by a formula in the error
// blurred by the Gaussians' autocorrelation, kept for the whole screen, so each trial costs
// a few operations and only accepted changes touch the neighbourhood.
#include <algorithm>
#include <cmath>
#include <vector>

#include "import/render/Halftone.h"

namespace tamrilo {

namespace {

// The blurs the error is measured with, and their weights: the two distances the results are
// judged at, and a wide one that holds the local share of light points, without which sparse
// points in deep shadows and highlights would vanish.
struct Blur {
    double sigma;
    double weight;
};
constexpr Blur kBlurs[] = {{1.0, 2.0}, {1.5, 1.0}, {4.0, 12.0}};
constexpr int kMaxPasses = 16;

// The weighted sum of the blurs' autocorrelations, separable per blur, as one table.
class Kernel {
  public:
    Kernel() {
        for (const Blur& b : kBlurs) {
            radius_ = std::max(radius_, static_cast<int>(std::ceil(6.0 * b.sigma)));
        }
        side_ = 2 * radius_ + 1;
        values_.assign(static_cast<std::size_t>(side_ * side_), 0.0f);
        std::vector<double> sums(values_.size(), 0.0);
        for (const Blur& b : kBlurs) {
            const std::vector<double> a = autocorrelation(b.sigma);
            const int r = static_cast<int>(a.size() / 2);
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    sums[static_cast<std::size_t>((dy + radius_) * side_ + dx + radius_)] +=
                        b.weight * a[dx + r] * a[dy + r];
                }
            }
        }
        // On a grid of 2^-24, so that the last bit of a library's exp cannot make the
        // converter and the page choose differently.
        for (std::size_t n = 0; n < sums.size(); ++n) {
            values_[n] = static_cast<float>(std::round(sums[n] * 16777216.0) / 16777216.0);
        }
    }
    int radius() const { return radius_; }
    float operator()(int dx, int dy) const {
        return values_[static_cast<std::size_t>((dy + radius_) * side_ + dx + radius_)];
    }

  private:
    // A sampled Gaussian of sum 1, correlated with itself.
    static std::vector<double> autocorrelation(double sigma) {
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
        std::vector<double> a(static_cast<std::size_t>(4 * r + 1), 0.0);
        for (int i = 0; i <= 2 * r; ++i) {
            for (int j = 0; j <= 2 * r; ++j) {
                a[i - j + 2 * r] += g[i] * g[j];
            }
        }
        return a;
    }

    int radius_ = 0;
    int side_ = 0;
    std::vector<float> values_;
};

const Kernel& kernel() {
    static const Kernel k;
    return k;
}

}  // namespace

void optimiseHalftone(const ScreenValues& light, const ScreenArea& area, const Machine& screen,
                      ScreenDark& dark) {
    const int kWidth = screen.width;
    const int kHeight = screen.height;
    const Kernel& k = kernel();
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
