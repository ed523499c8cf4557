#include "app/QtCanvas.h"

#include <algorithm>

namespace tamrilo {

QtCanvas::QtCanvas(QPainter& painter, int height) : painter_(painter), height_(height) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

QRect QtCanvas::toQt(int x1, int y1, int x2, int y2) const {
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int low = std::min(y1, y2);
    const int high = std::max(y1, y2);
    // QRect built from two points includes both, like the canvas; only y turns over.
    return QRect(QPoint(left, height_ - 1 - high), QPoint(right, height_ - 1 - low));
}

void QtCanvas::flush() {
    if (!pending_.isNull()) {
        painter_.fillRect(pending_, pendingColor_);
        pending_ = QRect();
    }
}

void QtCanvas::fillRect(const Rect& rect) {
    // The painter sets pen and brush alike before a fill; the brush is the fill colour.
    const QRect r = toQt(rect.Left, rect.Bottom, rect.Right, rect.Top);
    const bool continues = !pending_.isNull() && pendingColor_ == brush_ &&
                           r.top() == pending_.top() && r.bottom() == pending_.bottom() &&
                           r.left() <= pending_.right() + 1 && r.right() >= pending_.left() - 1;
    if (continues) {
        pending_ = pending_.united(r);
        return;
    }
    flush();
    pending_ = r;
    pendingColor_ = brush_;
}

void QtCanvas::polyline(const Point* points, std::size_t count) {
    flush();
    for (std::size_t n = 1; n < count; ++n) {
        const Point& a = points[n - 1];
        const Point& b = points[n];
        if (a.X == b.X || a.Y == b.Y) {
            // Axis-parallel: a one-pixel-wide fill gives exactly the pixels, ends included.
            painter_.fillRect(toQt(a.X, a.Y, b.X, b.Y), pen_);
        } else {
            painter_.setPen(QPen(pen_, 1));
            painter_.drawLine(a.X, height_ - 1 - a.Y, b.X, height_ - 1 - b.Y);
            painter_.drawPoint(b.X, height_ - 1 - b.Y);
        }
    }
}

}  // namespace tamrilo
