#include "preview/PreviewPainter.h"

#include "codegen/GPrint.h"

namespace tamrilo {

namespace {

// The leftmost pixel columns of picture columns 49, 97, 145 and 193, where the generator's
// sections and the unconverted columns begin.
constexpr int kGuideLines[] = {3 * kSectionColumns[1], 3 * kSectionColumns[2],
                               3 * kSectionColumns[3], 3 * kSectionColumns[4]};
static_assert(kGuideLines[0] == 147 && kGuideLines[3] == 579);

}  // namespace

void paintPreview(const ImageStore& store, Canvas& canvas, Rect& rc) {
    canvas.setBrushColor(clWhite);
    canvas.setPenColor(clWhite);
    rc.Left = 0;
    rc.Top = 0;
    rc.Right = kPreviewWidth - 1;
    rc.Bottom = kPreviewHeight - 1;
    canvas.fillRect(rc);

    canvas.setPenColor(clBlue);
    for (int x : kGuideLines) {
        const Point line[2] = {{x, 0}, {x, kPreviewHeight - 1}};
        canvas.polyline(line, 2);
    }

    canvas.setPenColor(clGreen);
    canvas.setBrushColor(clGreen);
    // Blocks are four rows high, so neighbouring rows overlap by one pixel row.
    for (int yy = 0; yy < kHeight; ++yy) {
        for (int xx = 0; xx < kWidth; ++xx) {
            if (store.DPunkt[xx][kHeight - 1 - yy]) {
                rc.Left = 3 * xx;
                rc.Right = 3 * xx + 2;
                rc.Top = 3 * yy;
                rc.Bottom = 3 * yy + 3;
                canvas.fillRect(rc);
            }
        }
    }
}

}  // namespace tamrilo
