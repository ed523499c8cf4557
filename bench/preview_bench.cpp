// A full repaint of the every-point-dark picture, beside filling the same image once.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "app/QtCanvas.h"
#include "preview/PreviewPainter.h"

namespace {

// The store is filled once outside the loop, so only the painting is timed. The painter is made
// anew in each round, so its begin and end count too, as in the fill below.
void BM_FullRepaintAllDark(benchmark::State& state) {
    tamrilo::ImageStore store;
    for (auto& column : store.DPunkt) {
        std::fill(std::begin(column), std::end(column), true);
    }
    QImage image(tamrilo::kPreviewWidth, tamrilo::kPreviewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        {
            tamrilo::QtCanvas canvas(painter, tamrilo::kPreviewHeight);
            tamrilo::Rect rc;
            tamrilo::paintPreview(store, canvas, rc);
        }
        // The inner block has already destroyed the canvas here, so it never outlives the active
        // painter it was given.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FullRepaintAllDark)->Unit(benchmark::kMicrosecond);

// Uses the same size and format as the full repaint, so the two times can be compared directly.
void BM_FillImageOnce(benchmark::State& state) {
    QImage image(tamrilo::kPreviewWidth, tamrilo::kPreviewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 128, 0));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FillImageOnce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
