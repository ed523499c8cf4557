// The preview as images: what the painter draws for a store, and what a widget shows.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "app/QtCanvas.h"
#include "preview/PreviewPainter.h"

namespace tamrilo::test {

// Drawn through the Qt adapter; any pixel that the painter leaves out shows as magenta.
inline QImage painted(const ImageStore& store) {
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    {
        QtCanvas canvas(painter, kPreviewHeight);
        Rect rc;
        paintPreview(store, canvas, rc);
    }
    return image;
}

inline QImage shown(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace tamrilo::test
