#include "preview/PreviewPainter.h"

namespace tamrilo {

void paintPreview(const ImageStore& store, Canvas& canvas, Rect& rc) {
    canvas.setBrushColor(clWhite);
    canvas.setPenColor(clWhite);
    rc.Left = 0;
    rc.Top = 0;
    rc.Right = kPreviewWidth - 1;
    rc.Bottom = kPreviewHeight - 1;
    canvas.fillRect(rc);

    const Machine& screen = store.screen();
    const int s = previewScale(screen);
    const int kWidth = screen.width;
    const int kHeight = screen.height;
    // At the leftmost pixel column of each guide's picture column.
    canvas.setPenColor(clBlue);
    for (const int column : screen.guideColumns) {
        const int x = s * column;
        const Point line[2] = {{x, 0}, {x, s * kHeight}};
        canvas.polyline(line, 2);
    }

    canvas.setPenColor(clGreen);
    canvas.setBrushColor(clGreen);
    // Blocks are a pixel row higher than wide, so neighbouring rows overlap by one.
    for (int yy = 0; yy < kHeight; ++yy) {
        for (int xx = 0; xx < kWidth; ++xx) {
            if (store.DPunkt[xx][kHeight - 1 - yy]) {
                rc.Left = s * xx;
                rc.Right = s * xx + s - 1;
                rc.Top = s * yy;
                rc.Bottom = s * yy + s;
                canvas.fillRect(rc);
            }
        }
    }
}

}  // namespace tamrilo
