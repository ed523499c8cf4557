// Draws the preview's canvas calls with a QPainter, pixel for pixel.
#pragma once

#include <QColor>
#include <QPainter>

#include "preview/Canvas.h"

namespace tamrilo {

class QtCanvas : public Canvas {
  public:
    // `height` is the surface's height in pixels; canvas y counts up from its bottom row.
    // Fills that continue each other in one colour along the same rows are merged into one
    // (the pixels stay the same); the rest is drawn when the canvas goes away.
    QtCanvas(QPainter& painter, int height);
    ~QtCanvas() override { flush(); }
    QtCanvas(const QtCanvas&) = delete;
    QtCanvas& operator=(const QtCanvas&) = delete;

    void setBrushColor(Color color) override { brush_ = toQColor(color); }
    void setPenColor(Color color) override { pen_ = toQColor(color); }
    void fillRect(const Rect& rect) override;
    void polyline(const Point* points, std::size_t count) override;

    static QColor toQColor(Color color) { return QColor::fromRgb(color & 0xFFFFFFu); }

    // Draws the merged fill that is still waiting.
    void flush();

  private:
    // Qt's rectangle for the canvas pixels between two corners, both included.
    QRect toQt(int x1, int y1, int x2, int y2) const;

    QPainter& painter_;
    int height_;
    QColor pen_{Qt::black};
    QColor brush_{Qt::white};
    QRect pending_;  // null when nothing waits
    QColor pendingColor_;
};

}  // namespace tamrilo
