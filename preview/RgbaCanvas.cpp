/*
 * Turns rectangles and lines into writes to a byte buffer with four bytes per pixel. Rectangles,
 * level or upright segments and the single dots of sloping ones all end in `fill`, the one place
 * where coordinates are clipped and where y is turned into a row of the buffer. Rectangles take
 * the brush and lines the pen, each as it stands at the call, so colours must be set before
 * drawing.
 */
#include "preview/RgbaCanvas.h"

#include <algorithm>
#include <cstdlib>

namespace tamrilo {

RgbaCanvas::RgbaCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4) {
    // Alpha is written only here: `fill` skips every fourth byte, so the buffer stays opaque
    // whatever is drawn.
    for (std::size_t n = 3; n < pixels_.size(); n += 4) {
        pixels_[n] = 255;
    }
}

void RgbaCanvas::plot(int x, int y, Color color) {
    fill(x, y, x, y, color);
}

void RgbaCanvas::fill(int x1, int y1, int x2, int y2, Color color) {
    // Both corners included, whichever is lower; clipped to the buffer.
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), width_ - 1);
    const int low = std::max(std::min(y1, y2), 0);
    const int high = std::min(std::max(y1, y2), height_ - 1);
    if (left > right || low > high) {
        return;  // wholly outside: no row pointer may be formed
    }
    const auto r = static_cast<std::uint8_t>(color >> 16);
    const auto g = static_cast<std::uint8_t>(color >> 8);
    const auto b = static_cast<std::uint8_t>(color);
    for (int y = low; y <= high; ++y) {
        // In a buffer 97 rows high, y = 0 gives row 96, the last in memory, and y = 96 gives row
        // 0.
        std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(height_ - 1 - y) * width_ +
                                            static_cast<std::size_t>(left)) *
                                               4;
        for (int x = left; x <= right; ++x, p += 4) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
}

void RgbaCanvas::fillRect(const Rect& rect) {
    // The painter sets pen and brush alike before a fill; the brush is the fill colour.
    fill(rect.Left, rect.Bottom, rect.Right, rect.Top, brush_);
}

void RgbaCanvas::polyline(const Point* points, std::size_t count) {
    for (std::size_t n = 1; n < count; ++n) {
        const Point& a = points[n - 1];
        const Point& b = points[n];
        // Two equal points land here too and give one pixel.
        if (a.X == b.X || a.Y == b.Y) {
            fill(a.X, a.Y, b.X, b.Y, pen_);
            continue;
        }
        // Any other slope: Bresenham, both ends drawn.
        const int dx = std::abs(b.X - a.X);
        // Kept negative, so `err` can hold the sum of both distances. From (0,0) to (3,1), dx = 3,
        // dy = -1 and err = 2; the dots are (0,0), (1,0), (2,1), (3,1).
        const int dy = -std::abs(b.Y - a.Y);
        const int sx = a.X < b.X ? 1 : -1;
        const int sy = a.Y < b.Y ? 1 : -1;
        int err = dx + dy;
        int x = a.X;
        int y = a.Y;
        for (;;) {
            plot(x, y, pen_);
            if (x == b.X && y == b.Y) {
                break;
            }
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
}

}  // namespace tamrilo
