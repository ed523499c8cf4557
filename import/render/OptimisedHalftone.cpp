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

// The wide blur that holds the local share of light points, without which sparse points in
// deep shadows and highlights would vanish.
constexpr double kWideSigma = 6.0;
constexpr double kWideWeight = 10.0;
// In deep shadows and bright highlights every sparse point costs much of the error the eye
// sees, so there the wide blur lets the share stray this far (in parts of full scale) before
// it counts: nearly as close as a search for the fine blurs alone, the tone still within 1 %.
constexpr float kTolerance = 0.0017f;
// Where the local wanted light lies this near black or white.
constexpr float kNearEnds = 0.05f;

// The blurs the error is measured with, and their weights: the two distances the results are
// judged at, and the wide one.
const SeenKernel& kernel() {
    static const SeenKernel k({{1.0, 2.0}, {1.5, 1.0}, {kWideSigma, kWideWeight}});
    return k;
}

// The wide blur's own Gaussian along one axis, summing to 1.
const std::vector<float>& wideGaussian() {
    static const std::vector<float> taps = [] {
        const std::vector<double> g = sampledGaussian(kWideSigma);
        std::vector<float> out(g.size());
        std::transform(g.begin(), g.end(), out.begin(), onGrid);
        return out;
    }();
    return taps;
}

// A field on the screen blurred by `g` along both axes, onto the screen widened by the
// blur's radius on each side (row by row, `kWidth + 2r` wide), as the squared error counts
// the blurred error beyond the screen's edge too.
void blurOut(const std::vector<float>& field, const std::vector<float>& g, int kWidth, int kHeight,
             std::vector<float>& rows, std::vector<float>& out) {
    const int r = static_cast<int>(g.size() / 2);
    const int ew = kWidth + 2 * r;
    const int eh = kHeight + 2 * r;
    rows.assign(static_cast<std::size_t>(kHeight * ew), 0.0f);
    out.assign(static_cast<std::size_t>(eh * ew), 0.0f);
    // Plain pointers in the inner loops, which an unoptimised build runs too.
    const float* taps = g.data();
    for (int y = 0; y < kHeight; ++y) {
        const float* line = field.data() + static_cast<std::size_t>(y * kWidth);
        float* to = rows.data() + static_cast<std::size_t>(y * ew);
        for (int X = 0; X < ew; ++X) {
            float s = 0.0f;
            const int x1 = std::min(kWidth - 1, X);
            for (int x = std::max(0, X - 2 * r); x <= x1; ++x) {
                s += taps[X - x] * line[x];
            }
            to[X] = s;
        }
    }
    for (int Y = 0; Y < eh; ++Y) {
        float* to = out.data() + static_cast<std::size_t>(Y * ew);
        const int y0 = std::max(0, Y - 2 * r);
        const int y1 = std::min(kHeight - 1, Y);
        for (int X = 0; X < ew; ++X) {
            float s = 0.0f;
            for (int y = y0; y <= y1; ++y) {
                s += taps[Y - y] * rows.data()[y * ew + X];
            }
            to[X] = s;
        }
    }
}

// The reverse: a field on the widened screen blurred back onto the screen.
void blurIn(const std::vector<float>& wide, const std::vector<float>& g, int kWidth, int kHeight,
            std::vector<float>& columns, std::vector<float>& out) {
    const int r = static_cast<int>(g.size() / 2);
    const int ew = kWidth + 2 * r;
    const int eh = kHeight + 2 * r;
    columns.assign(static_cast<std::size_t>(eh * kWidth), 0.0f);
    const float* taps = g.data();
    for (int Y = 0; Y < eh; ++Y) {
        const float* from = wide.data() + static_cast<std::size_t>(Y * ew);
        float* to = columns.data() + static_cast<std::size_t>(Y * kWidth);
        for (int x = 0; x < kWidth; ++x) {
            float s = 0.0f;
            for (int d = 0; d <= 2 * r; ++d) {
                s += taps[d] * from[x + d];
            }
            to[x] = s;
        }
    }
    for (int y = 0; y < kHeight; ++y) {
        float* to = out.data() + static_cast<std::size_t>(y * kWidth);
        for (int x = 0; x < kWidth; ++x) {
            float s = 0.0f;
            const float* from = columns.data() + static_cast<std::size_t>(y * kWidth + x);
            for (int d = 0; d <= 2 * r; ++d) {
                s += taps[d] * from[static_cast<std::size_t>(d * kWidth)];
            }
            to[x] = s;
        }
    }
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
    const auto size = static_cast<std::size_t>(kWidth * kHeight);
    std::vector<float> wanted(size);
    for (std::size_t n = 0; n < size; ++n) {
        wanted[n] = std::clamp(light[n], 0.0f, 255.0f) / 255.0f;
    }
    // The error (points' light minus wanted light, 0 to 1), and it blurred by the kernel.
    std::vector<float> blurred(size, 0.0f);
    const auto spread = [&](int x, int y, float amount) {
        const int x0 = std::max(0, x - r);
        const int x1 = std::min(kWidth - 1, x + r);
        const int y1 = std::min(kHeight - 1, y + r);
        for (int yy = std::max(0, y - r); yy <= y1; ++yy) {
            float* row = blurred.data() + static_cast<std::size_t>(yy * kWidth + x0);
            const float* weights = k.row(yy - y) + (x0 - x);
            for (int i = 0; i <= x1 - x0; ++i) {
                row[i] += amount * weights[i];
            }
        }
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int n = y * kWidth + x;
            const float error = (dark[n] ? 0.0f : 1.0f) - wanted[n];
            if (error != 0.0f) {
                spread(x, y, error);
            }
        }
    }

    // The wide blur's tolerance near black and white. Its term is the squared part of the
    // wide-blurred error beyond the tolerance: the part within is taken as the term's own
    // target, fixed for a pass and set anew before the next, so a pass still weighs each
    // trial by the kernel alone. `pull` is that target blurred back onto the screen.
    const std::vector<float>& g = wideGaussian();
    // The local wanted light counts the picture's area only, not the margins around it.
    std::vector<float> inArea(size, 0.0f), wantedInArea(size, 0.0f);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            inArea[y * kWidth + x] = 1.0f;
            wantedInArea[y * kWidth + x] = wanted[y * kWidth + x];
        }
    }
    std::vector<float> scratch, wideError, allowed, weights, pull(size, 0.0f);
    blurOut(wantedInArea, g, kWidth, kHeight, scratch, allowed);
    blurOut(inArea, g, kWidth, kHeight, scratch, weights);
    bool tolerant = false;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        const float local = weights[i] > 0.01f ? allowed[i] / weights[i] : 0.5f;
        allowed[i] = std::min(local, 1.0f - local) < kNearEnds ? kTolerance : 0.0f;
        tolerant = tolerant || allowed[i] > 0.0f;
    }
    // The sparse points there lie apart, so a swap with a neighbour cannot move one: there
    // a point may also trade places with one two steps away.
    const int gr = static_cast<int>(g.size() / 2);
    std::vector<char> sparse(size, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            sparse[y * kWidth + x] =
                allowed[static_cast<std::size_t>((y + gr) * (kWidth + 2 * gr) + x + gr)] > 0.0f;
        }
    }
    const auto retarget = [&]() {
        std::vector<float> error(size);
        for (std::size_t n = 0; n < size; ++n) {
            error[n] = (dark[n] ? 0.0f : 1.0f) - wanted[n];
        }
        blurOut(error, g, kWidth, kHeight, scratch, wideError);
        for (std::size_t i = 0; i < wideError.size(); ++i) {
            wideError[i] = std::clamp(wideError[i], -allowed[i], allowed[i]);
        }
        blurIn(wideError, g, kWidth, kHeight, scratch, pull);
        for (float& p : pull) {
            p *= static_cast<float>(kWideWeight);
        }
    };

    const float centre = k(0, 0);
    constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                       {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    constexpr int kFarther[16][2] = {{-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {-2, -1},
                                     {2, -1},  {-2, 0},  {2, 0},  {-2, 1}, {2, 1},  {-2, 2},
                                     {-1, 2},  {0, 2},   {1, 2},  {2, 2}};
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (tolerant) {
            retarget();
        }
        int changes = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const int n = y * kWidth + x;
                // Turning this point light adds 1 to the error, dark takes 1 off.
                const float a = dark[n] ? 1.0f : -1.0f;
                const float here = blurred[n] - pull[n];
                float best = 2.0f * a * here + centre;
                int partner = -1;
                const auto trySwaps = [&](const auto& offsets) {
                    for (const auto& [dx, dy] : offsets) {
                        const int mx = x + dx;
                        const int my = y + dy;
                        if (mx < left || mx >= right || my < top || my >= bottom) {
                            continue;
                        }
                        const int m = my * kWidth + mx;
                        if (dark[m] == dark[n]) {
                            continue;
                        }
                        const float change = 2.0f * a * (here - (blurred[m] - pull[m])) +
                                             2.0f * (centre - k(dx, dy));
                        if (change < best) {
                            best = change;
                            partner = m;
                        }
                    }
                };
                trySwaps(kNeighbours);
                if (sparse[n]) {
                    trySwaps(kFarther);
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
