// What a click in "Bild anpassen" costs: the first load of a picture, then every other fit and
// turn in turn, each to the one-bit picture and its lines through the load service, from the
// kept picture; beside it, the same changes decoded afresh each time (as before the picture
// was kept). Last, the window's switch to "Alle 240 Spalten umwandeln" after such a load: the
// picture fitted into the other form's columns from the picture the dialog kept, against a
// picture made anew from the file's bytes for it.
// Usage: refit_bench FILE [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "load/Load.h"

using namespace tamrilo;

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: refit_bench FILE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> file(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));

    std::vector<ImportOptions> all;
    for (Fit fit : {Fit::Contain, Fit::Cover, Fit::Stretch, Fit::None}) {
        for (Rotation r : {Rotation::None, Rotation::Right, Rotation::Half, Rotation::Left}) {
            ImportOptions o;
            o.fit = fit;
            o.rotation = r;
            all.push_back(o);
        }
    }
    std::vector<double> first, kept, afresh;
    double slowest = 0.0;
    for (int round = 0; round < rounds; ++round) {
        PictureImport picture("bild", file);
        auto start = std::chrono::steady_clock::now();
        if (!loadImported(picture, all[0], ImageStore{}, OutputForm{}).ok()) {
            std::fprintf(stderr, "%s: cannot be loaded\n", argv[1]);
            return 1;
        }
        first.push_back(msSince(start));
        for (std::size_t n = 1; n < all.size(); ++n) {
            start = std::chrono::steady_clock::now();
            loadImported(picture, all[n], ImageStore{}, OutputForm{});
            kept.push_back(msSince(start));
            slowest = std::max(slowest, kept.back());
        }
        if (round == 0) {
            for (std::size_t n = 1; n < all.size(); n += 3) {
                start = std::chrono::steady_clock::now();
                loadBytes(file, all[n], ImageStore{}, OutputForm{});
                afresh.push_back(msSince(start));
            }
        }
    }
    std::printf(
        "first load %.1f ms (median of %d); each other fit or turn from the kept picture "
        "%.1f ms (median of %zu, slowest %.1f ms, goal <= 50 ms); decoded afresh "
        "%.1f ms\n",
        median(first), rounds, median(kept), kept.size(), slowest, median(afresh));

    OutputForm allColumns;
    allColumns.fullWidth = true;
    std::vector<double> shared, anew;
    for (int round = 0; round < rounds; ++round) {
        auto picture = std::make_shared<PictureImport>("bild", file);
        const LoadResult loaded = loadImported(picture, all[0], ImageStore{}, OutputForm{});
        auto start = std::chrono::steady_clock::now();
        inForm(loaded, allColumns);
        shared.push_back(msSince(start));
        LoadResult fromBytes = loaded;
        fromBytes.source = std::make_shared<PictureImport>("bild", file);
        fromBytes.source->keepScaled(picture->scaled(all[0]));
        start = std::chrono::steady_clock::now();
        inForm(fromBytes, allColumns);
        anew.push_back(msSince(start));
    }
    std::printf(
        "switch to all 240 columns: from the kept picture %.1f ms, from a picture made "
        "anew %.1f ms (medians of %d)\n",
        median(shared), median(anew), rounds);
    return 0;
}
