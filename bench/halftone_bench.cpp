// How near the one-bit renderings come to the picture as the eye sees it from a step away,
// against direct binary search (the practical limit), and how evenly they spread the points of
// flat greys. The error: the result and the wanted light (the picture area-averaged in linear
// light) both blurred by a Gaussian of sigma 1.0 and 1.5 points, RMS difference in % of full
// scale over the picture's area. Two searches: plain (the one blur alone, which leaves deep
// shadows and bright highlights black or white) and one that also holds the tone, as the
// renderings must: a wide blur (sigma 6, weight 10) whose error counts beyond 0.5 % of full
// scale, which keeps every flat grey within 1 % of its light.
//   halftone_bench FILE...          the table for these pictures (fits contain and cover)
//   halftone_bench --greys [STEP]   tone and row spread of flat greys 0, STEP, ... (8)
//   halftone_bench --screen FIT FILE OUT.pgm
//                                   the screen of light the renderings get, as a 16-bit PGM
//   halftone_bench --dbs SIGMA IN.pgm OUT.pbm
//   halftone_bench --dbs-tone SIGMA IN.pgm OUT.pbm
//                                   a search for a 240 x 32 16-bit PGM of light
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "import/Import.h"
#include "import/render/Halftone.h"
#include "tests/CoreAsText.h"
#include "tests/E500Sizes.h"
#include "tests/SeenError.h"

using namespace tamrilo;

namespace {

using Field = std::vector<double>;  // kWidth x kHeight, 0 dark to 1 light

// In % of full scale.
double rmsError(const Field& result, const Field& wanted, const ScreenArea& a, double sigma) {
    return 100 * test::seenError(result, wanted, a, sigma);
}

Field fieldOf(const ImageStore& store) {
    Field f(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            f[y * kWidth + x] = store.DPunkt[x][y] ? 0.0 : 1.0;
        }
    }
    return f;
}

// The tone held: the local share of light points may stray this far from the wanted light
// before the wide blur's error counts (in parts of full scale).
constexpr double kToneSigma = 6.0;
constexpr double kToneWeight = 10.0;
constexpr double kToneTolerance = 0.005;

// Direct binary search with one Gaussian: toggles and swaps with the 8 neighbours while they
// lower the blurred squared error, from Floyd-Steinberg's result, until none does. With
// `holdTone` the error blurred by a wide Gaussian counts too, beyond the tolerance.
Field directBinarySearch(const Field& wanted, const ScreenArea& a, double sigma,
                         bool holdTone = false) {
    const std::vector<double> ac = test::autocorrelation(test::gaussian(sigma));
    const std::vector<double> wide =
        holdTone ? test::autocorrelation(test::gaussian(kToneSigma)) : std::vector<double>{0.0};
    const int fine = static_cast<int>(ac.size() / 2);
    const int far = static_cast<int>(wide.size() / 2);
    const int r = std::max(fine, far);
    const auto along = [](const std::vector<double>& v, int d) {
        const int h = static_cast<int>(v.size() / 2);
        return d < -h || d > h ? 0.0 : v[d + h];
    };
    const auto k = [&](int dx, int dy) {
        return along(ac, dx) * along(ac, dy) + kToneWeight * along(wide, dx) * along(wide, dy);
    };
    Field h = wanted;
    {
        Field v = wanted;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const double o = v[y * kWidth + x] < 0.5 ? 0.0 : 1.0;
                const double e = v[y * kWidth + x] - o;
                h[y * kWidth + x] = o;
                const int d[4][3] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
                for (const auto& s : d) {
                    if (x + s[0] >= 0 && x + s[0] < kWidth && y + s[1] < kHeight) {
                        v[(y + s[1]) * kWidth + x + s[0]] += e * s[2] / 16;
                    }
                }
            }
        }
    }
    std::vector<double> c(kWidth * kHeight, 0.0);
    const auto spread = [&](int x, int y, double amount) {
        for (int yy = std::max(0, y - r); yy <= std::min(kHeight - 1, y + r); ++yy) {
            for (int xx = std::max(0, x - r); xx <= std::min(kWidth - 1, x + r); ++xx) {
                c[yy * kWidth + xx] += amount * k(xx - x, yy - y);
            }
        }
    };
    for (int n = 0; n < kWidth * kHeight; ++n) {
        if (h[n] != wanted[n]) {
            spread(n % kWidth, n / kWidth, h[n] - wanted[n]);
        }
    }
    // The tone's tolerance: the wide blur's error counts only beyond it. Its part within is
    // taken as the wide term's own target for a pass and set anew before the next.
    Field pull(kWidth * kHeight, 0.0);
    const std::vector<double> g = test::gaussian(kToneSigma);
    const int gr = static_cast<int>(g.size() / 2);
    const int ew = kWidth + 2 * gr, eh = kHeight + 2 * gr;
    const auto retarget = [&]() {
        std::vector<double> rows(kHeight * ew, 0.0), wide(eh * ew, 0.0), back(eh * kWidth, 0.0);
        for (int y = 0; y < kHeight; ++y) {
            for (int X = 0; X < ew; ++X) {
                for (int x = std::max(0, X - 2 * gr); x <= std::min(kWidth - 1, X); ++x) {
                    rows[y * ew + X] += g[X - x] * (h[y * kWidth + x] - wanted[y * kWidth + x]);
                }
            }
        }
        for (int Y = 0; Y < eh; ++Y) {
            for (int X = 0; X < ew; ++X) {
                double s = 0;
                for (int y = std::max(0, Y - 2 * gr); y <= std::min(kHeight - 1, Y); ++y) {
                    s += g[Y - y] * rows[y * ew + X];
                }
                wide[Y * ew + X] = std::clamp(s, -kToneTolerance, kToneTolerance);
            }
        }
        for (int Y = 0; Y < eh; ++Y) {
            for (int x = 0; x < kWidth; ++x) {
                for (int d = 0; d <= 2 * gr; ++d) {
                    back[Y * kWidth + x] += g[d] * wide[Y * ew + x + d];
                }
            }
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                double s = 0;
                for (int d = 0; d <= 2 * gr; ++d) {
                    s += g[d] * back[(y + d) * kWidth + x];
                }
                pull[y * kWidth + x] = kToneWeight * s;
            }
        }
    };
    for (bool changed = true; changed;) {
        changed = false;
        if (holdTone) {
            retarget();
        }
        for (int y = a.top; y < a.top + a.height; ++y) {
            for (int x = a.left; x < a.left + a.width; ++x) {
                const int n = y * kWidth + x;
                const double s = h[n] > 0.5 ? -1.0 : 1.0;
                const double here = c[n] - pull[n];
                double best = 2 * s * here + k(0, 0);
                int partner = -1;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int mx = x + dx, my = y + dy;
                        if ((dx == 0 && dy == 0) || mx < a.left || mx >= a.left + a.width ||
                            my < a.top || my >= a.top + a.height) {
                            continue;
                        }
                        const int m = my * kWidth + mx;
                        if (h[m] == h[n]) {
                            continue;
                        }
                        const double d =
                            2 * s * (here - (c[m] - pull[m])) + 2 * (k(0, 0) - k(dx, dy));
                        if (d < best) {
                            best = d;
                            partner = m;
                        }
                    }
                }
                if (best >= -1e-9) {
                    continue;
                }
                h[n] += s;
                spread(x, y, s);
                if (partner >= 0) {
                    h[partner] -= s;
                    spread(partner % kWidth, partner / kWidth, -s);
                }
                changed = true;
            }
        }
    }
    return h;
}

const Dither kShown[] = {Dither::EvenDiffusion, Dither::Optimized, Dither::FloydSteinberg,
                         Dither::Atkinson, Dither::Ordered};

void table(const std::vector<std::string>& files) {
    std::printf("%-28s", "picture");
    for (const double sigma : {1.0, 1.5}) {
        for (const Dither d : kShown) {
            std::printf(" %9.9s", std::string(choiceOf(kDithers, d).word).c_str());
        }
        std::printf(" %5s%.1f %4s%.1f", "dbs", sigma, "tone", sigma);
    }
    std::printf("\n");
    std::vector<double> sums(2 * (std::size(kShown) + 2), 0.0);
    int count = 0;
    std::vector<double> slowest(std::size(kShown), 0.0);
    for (const std::string& file : files) {
        for (const Fit fit : {Fit::Contain, Fit::Cover}) {
            const ScaledPicture scaled = scalePictureFile(file, fit);
            if (!scaled.ok()) {
                std::fprintf(stderr, "%s: %s\n", file.c_str(), scaled.error.c_str());
                continue;
            }
            Field wanted(kWidth * kHeight);
            for (int n = 0; n < kWidth * kHeight; ++n) {
                wanted[n] = scaled.light[n] / 255.0;
            }
            const std::string name = file.substr(file.find_last_of('/') + 1);
            std::printf("%-28s", (name + (fit == Fit::Cover ? " cover" : "")).c_str());
            std::size_t column = 0;
            for (const double sigma : {1.0, 1.5}) {
                for (std::size_t i = 0; i < std::size(kShown); ++i) {
                    const Dither d = kShown[i];
                    ImportOptions o;
                    o.fit = fit;
                    o.dither = d;
                    ImageStore store;
                    const auto start = std::chrono::steady_clock::now();
                    renderOneBit(scaled, o, store);
                    const std::chrono::duration<double> took =
                        std::chrono::steady_clock::now() - start;
                    slowest[i] = std::max(slowest[i], took.count());
                    const double e = rmsError(fieldOf(store), wanted, scaled.area, sigma);
                    sums[column++] += e;
                    std::printf(" %9.3f", e);
                }
                for (const bool holdTone : {false, true}) {
                    const double e =
                        rmsError(directBinarySearch(wanted, scaled.area, sigma, holdTone), wanted,
                                 scaled.area, sigma);
                    sums[column++] += e;
                    std::printf(" %8.3f", e);
                }
            }
            std::printf("\n");
            ++count;
        }
    }
    std::printf("%-28s", "mean");
    for (double s : sums) {
        std::printf(" %9.3f", s / count);
    }
    std::printf("\nslowest rendering of one screen:");
    for (std::size_t i = 0; i < std::size(kShown); ++i) {
        std::printf(" %s %.4f s", std::string(choiceOf(kDithers, kShown[i]).word).c_str(),
                    slowest[i]);
    }
    std::printf("\n");
}

void greys(int step) {
    std::printf("grey  light  %s\n",
                "per rendering: tone error %, rows with minority points, "
                "most in one row / fair share");
    double worst[std::size(kShown)] = {};
    // The searches: plain and holding the tone, at sigma 1.0 and 1.5.
    double worstSearch[4] = {};
    for (int v = 0; v <= 256; v += step) {
        const auto value = static_cast<std::uint8_t>(std::min(v, 255));
        std::vector<std::uint8_t> rgba;
        for (int n = 0; n < 480 * 64; ++n) {
            rgba.insert(rgba.end(), {value, value, value, 255});
        }
        const ScaledPicture flat = scaleRgba(rgba, 480, 64, "PNG", Fit::Stretch);
        const double light = flat.light[0] / 255.0;
        std::printf("%4d %6.4f", value, light);
        for (std::size_t i = 0; i < std::size(kShown); ++i) {
            ImportOptions o;
            o.dither = kShown[i];
            ImageStore store;
            renderOneBit(flat, o, store);
            int lightPoints = 0;
            for (int x = 0; x < kWidth; ++x) {
                for (int y = 0; y < kHeight; ++y) {
                    lightPoints += !store.DPunkt[x][y];
                }
            }
            const bool fewLight = light < 0.5;
            int rows = 0, most = 0, total = 0;
            for (int y = 0; y < kHeight; ++y) {
                int n = 0;
                for (int x = 0; x < kWidth; ++x) {
                    n += store.DPunkt[x][y] != fewLight;
                }
                rows += n > 0;
                most = std::max(most, n);
                total += n;
            }
            const double tone = 100.0 * (lightPoints / double(kWidth * kHeight) - light);
            worst[i] = std::max(worst[i], std::abs(tone));
            std::printf("  %9.9s %+6.2f %2d %4.1f",
                        std::string(choiceOf(kDithers, kShown[i]).word).c_str(), tone, rows,
                        total ? most / (total / double(kHeight)) : 0.0);
        }
        Field wanted(kWidth * kHeight);
        for (int n = 0; n < kWidth * kHeight; ++n) {
            wanted[n] = flat.light[n] / 255.0;
        }
        int column = 0;
        for (const bool holdTone : {false, true}) {
            for (const double sigma : {1.0, 1.5}) {
                const Field found = directBinarySearch(wanted, flat.area, sigma, holdTone);
                double share = 0;
                for (const double p : found) {
                    share += p;
                }
                const double tone = 100.0 * (share / (kWidth * kHeight) - light);
                worstSearch[column] = std::max(worstSearch[column], std::abs(tone));
                ++column;
                std::printf("  %s%.1f %+6.2f", holdTone ? "tone" : "dbs", sigma, tone);
            }
        }
        std::printf("\n");
    }
    std::printf("largest tone error:");
    for (std::size_t i = 0; i < std::size(kShown); ++i) {
        std::printf(" %s %.2f %%", std::string(choiceOf(kDithers, kShown[i]).word).c_str(),
                    worst[i]);
    }
    std::printf(" dbs1.0 %.2f %% dbs1.5 %.2f %% tone1.0 %.2f %% tone1.5 %.2f %%\n", worstSearch[0],
                worstSearch[1], worstSearch[2], worstSearch[3]);
}

// The screen of light the renderings get for FILE at FIT, as read by --dbs.
int screenFile(const char* fitWord, const char* in, const char* out) {
    const std::optional<Fit> fit = choiceByWord(kFits, fitWord);
    if (!fit) {
        std::fprintf(stderr, "%s: keine Einpassung\n", fitWord);
        return 2;
    }
    const ScaledPicture scaled = scalePictureFile(in, *fit);
    if (!scaled.ok()) {
        std::fprintf(stderr, "%s: %s\n", in, scaled.error.c_str());
        return 1;
    }
    std::ofstream pgm(out, std::ios::binary);
    pgm << "P5\n" << kWidth << " " << kHeight << "\n65535\n";
    for (int n = 0; n < kWidth * kHeight; ++n) {
        const auto v = static_cast<int>(std::lround(scaled.light[n] / 255.0 * 65535));
        pgm.put(static_cast<char>(v >> 8));
        pgm.put(static_cast<char>(v & 255));
    }
    return pgm ? 0 : 1;
}

int dbsFile(double sigma, const char* in, const char* out, bool holdTone) {
    std::ifstream file(in, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    file >> magic >> w >> h >> max;
    file.get();
    if (magic != "P5" || w != kWidth || h != kHeight || max != 65535) {
        std::fprintf(stderr, "%s: kein PGM von 240 × 32 Punkten mit 16 Bit\n", in);
        return 1;
    }
    Field wanted(kWidth * kHeight);
    for (double& v : wanted) {
        const int hi = file.get(), lo = file.get();
        v = (hi * 256 + lo) / 65535.0;
    }
    // The area: where the picture is not plain white margin, as a bounding box.
    ScreenArea a{kWidth, kHeight, 0, 0};
    int right = 0, bottom = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (wanted[y * kWidth + x] < 1.0) {
                a.left = std::min(a.left, x);
                a.top = std::min(a.top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    a.width = std::max(0, right - a.left);
    a.height = std::max(0, bottom - a.top);
    const Field result = a.width > 0 ? directBinarySearch(wanted, a, sigma, holdTone) : wanted;
    std::ofstream pbm(out, std::ios::binary);
    pbm << "P4\n" << kWidth << " " << kHeight << "\n";
    for (int y = 0; y < kHeight; ++y) {
        for (int b = 0; b < kWidth / 8; ++b) {
            unsigned char byte = 0;
            for (int j = 0; j < 8; ++j) {
                byte =
                    static_cast<unsigned char>(byte << 1 | (result[y * kWidth + 8 * b + j] < 0.5));
            }
            pbm.put(static_cast<char>(byte));
        }
    }
    return pbm ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 &&
        (std::strcmp(argv[1], "--dbs") == 0 || std::strcmp(argv[1], "--dbs-tone") == 0)) {
        return dbsFile(std::atof(argv[2]), argv[3], argv[4], argv[1][5] == '-');
    }
    if (argc == 5 && std::strcmp(argv[1], "--screen") == 0) {
        return screenFile(argv[2], argv[3], argv[4]);
    }
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--greys") == 0) {
        greys(argc == 3 ? std::max(1, std::atoi(argv[2])) : 8);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(
            stderr,
            "Aufruf: halftone_bench DATEI… | --greys [SCHRITT] | --screen EINPASSUNG DATEI "
            "OUT.pgm | --dbs[-tone] SIGMA IN.pgm OUT.pbm\n");
        return 2;
    }
    table({argv + 1, argv + argc});
    return 0;
}
