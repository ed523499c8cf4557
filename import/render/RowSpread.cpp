// Spreading the sparse points of shadows and highlights over the rows. A diffusion sets them
// where its error store happens to fill, so a few rows can hold two or three times their share
// while others stay empty, and from a step away that reads as stripes. This pass moves single
// points a few places to rows that lack them. A move is kept when it lowers a sum of two
// measures: the squared error the eye sees (the points against the wanted light, blurred by
// Gaussians of 1.0 and 1.5 points), and the squared excess of each row's rare points over
// their share, taken along the row. Both change by a formula in their error blurred by the
// measure's kernel, kept for the whole screen, so a trial costs a few operations.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "import/render/Halftone.h"
#include "import/render/SeenBlur.h"

namespace tamrilo {

namespace {

// How far a point may move: far enough up and down that a row with a point too many finds
// one without, even where the rows in between hold their share already.
constexpr int kRowsAway = 8;
constexpr int kPlacesAway = 3;
// A row's points are weighed along it by a Gaussian of about the screen's width: points far
// apart in one row still count together, nearer ones more.
constexpr double kRowSigma = 120.0;
// What the rows count against the error the eye sees: enough to spread them, little enough
// that the error stays as low as the diffusion's.
constexpr float kRowWeight = 0.03f;
constexpr int kMaxPasses = 8;

const SeenKernel& kernel() {
    static const SeenKernel k({{1.0, 2.0}, {1.5, 1.0}});
    return k;
}

// The row measure's weights along the row, from -radius to radius.
const std::vector<float>& alongRow() {
    static const std::vector<float> w = [] {
        const int radius = static_cast<int>(std::ceil(3.0 * kRowSigma));
        std::vector<float> v(static_cast<std::size_t>(2 * radius + 1));
        for (int d = -radius; d <= radius; ++d) {
            v[d + radius] = onGrid(std::exp(-d * d / (2.0 * kRowSigma * kRowSigma)));
        }
        return v;
    }();
    return w;
}

}  // namespace

void spreadRows(const ScreenValues& input, float reach, const ScreenArea& area,
                const Machine& screen, ScreenDark& dark) {
    const int kWidth = screen.width;
    const int kHeight = screen.height;
    const int left = std::clamp(area.left, 0, kWidth);
    const int top = std::clamp(area.top, 0, kHeight);
    const int right = std::clamp(area.left + area.width, left, kWidth);
    const int bottom = std::clamp(area.top + area.height, top, kHeight);
    // Where the rare points are light (1) or dark (2). Black and white stay exact.
    std::vector<char> rare(static_cast<std::size_t>(kWidth * kHeight), 0);
    bool any = false;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const float v = input[y * kWidth + x];
            const char kind = v > 0.0f && v < reach ? 1 : v < 255.0f && v > 255.0f - reach ? 2 : 0;
            rare[y * kWidth + x] = kind;
            any = any || kind != 0;
        }
    }
    if (!any) {
        return;
    }
    const SeenKernel& k = kernel();
    const int r = k.radius();
    const std::vector<float>& w = alongRow();
    const int rw = static_cast<int>(w.size() / 2);
    const auto wAt = [&](int dx) { return std::abs(dx) <= rw ? w[dx + rw] : 0.0f; };
    // The error (points' light minus wanted light, 0 to 1) blurred by the eye's kernel, and
    // where the points are rare, by the row's weights along the row.
    std::vector<float> seen(static_cast<std::size_t>(kWidth * kHeight), 0.0f);
    std::vector<float> row(static_cast<std::size_t>(kWidth * kHeight), 0.0f);
    const auto change = [&](int n, float by) {
        const int x = n % kWidth;
        const int y = n / kWidth;
        for (int yy = std::max(0, y - r); yy <= std::min(kHeight - 1, y + r); ++yy) {
            float* line = &seen[static_cast<std::size_t>(yy * kWidth)];
            for (int xx = std::max(0, x - r); xx <= std::min(kWidth - 1, x + r); ++xx) {
                line[xx] += by * k(xx - x, yy - y);
            }
        }
        if (rare[n] != 0) {
            float* line = &row[static_cast<std::size_t>(y * kWidth)];
            for (int xx = std::max(0, x - rw); xx <= std::min(kWidth - 1, x + rw); ++xx) {
                line[xx] += by * w[static_cast<std::size_t>(xx - x + rw)];
            }
        }
    };
    std::vector<float> error(static_cast<std::size_t>(kWidth * kHeight));
    for (int n = 0; n < kWidth * kHeight; ++n) {
        error[n] = (dark[n] ? 0.0f : 1.0f) - std::clamp(input[n], 0.0f, 255.0f) / 255.0f;
    }
    // Only the rare points' places are ever read, so only they are summed at first; moves
    // then keep every place up to date. Most pictures have few such places.
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const int n = y * kWidth + x;
            if (rare[n] == 0) {
                continue;
            }
            float sum = 0.0f;
            for (int yy = std::max(0, y - r); yy <= std::min(kHeight - 1, y + r); ++yy) {
                const float* line = &error[static_cast<std::size_t>(yy * kWidth)];
                for (int xx = std::max(0, x - r); xx <= std::min(kWidth - 1, x + r); ++xx) {
                    sum += line[xx] * k(xx - x, yy - y);
                }
            }
            seen[n] = sum;
            float along = 0.0f;
            for (int xx = std::max(left, x - rw); xx <= std::min(right - 1, x + rw); ++xx) {
                if (rare[y * kWidth + xx] != 0) {
                    along += error[y * kWidth + xx] * w[static_cast<std::size_t>(xx - x + rw)];
                }
            }
            row[n] = along;
        }
    }
    const float k0 = k(0, 0);
    const float w0 = wAt(0);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        int moves = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const int n = y * kWidth + x;
                if (rare[n] == 0 || dark[n] != (rare[n] == 2)) {
                    continue;
                }
                // A rare point: `a` is the change of its light when it moves away.
                const float a = dark[n] ? 1.0f : -1.0f;
                // Only clear gains, so that rounding cannot make two moves undo each other.
                float best = -1e-6f;
                int to = -1;
                for (int my = std::max(top, y - kRowsAway);
                     my <= std::min(bottom - 1, y + kRowsAway); ++my) {
                    for (int mx = std::max(left, x - kPlacesAway);
                         mx <= std::min(right - 1, x + kPlacesAway); ++mx) {
                        const int m = my * kWidth + mx;
                        if (rare[m] != rare[n] || dark[m] == dark[n]) {
                            continue;
                        }
                        const float seenChange =
                            2.0f * a * (seen[n] - seen[m]) + 2.0f * (k0 - k.at(mx - x, my - y));
                        const float rowChange = 2.0f * a * (row[n] - row[m]) +
                                                2.0f * (w0 - (my == y ? wAt(mx - x) : 0.0f));
                        const float total = seenChange + kRowWeight * rowChange;
                        if (total < best) {
                            best = total;
                            to = m;
                        }
                    }
                }
                if (to >= 0) {
                    dark[n] = !dark[n];
                    dark[to] = !dark[to];
                    change(n, a);
                    change(to, -a);
                    ++moves;
                }
            }
        }
        if (moves == 0) {
            break;
        }
    }
}

}  // namespace tamrilo
