// A canvas that paints into a plain buffer of RGBA bytes, rows from the top, for surfaces
// that take pixels (the web page's canvas element) rather than drawing calls.
#pragma once

#include <cstdint>
#include <vector>

#include "preview/Canvas.h"

namespace tamrilo {

class RgbaCanvas : public Canvas {
  public:
    // Starts opaque black, so that a pixel the painter leaves out shows.
    RgbaCanvas(int width, int height);

    void setBrushColor(Color color) override { brush_ = color; }
    void setPenColor(Color color) override { pen_ = color; }
    void fillRect(const Rect& rect) override;
    void polyline(const Point* points, std::size_t count) override;

    // width * height * 4 bytes: red, green, blue, alpha (always 255).
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  private:
    // Canvas y counts up from the bottom row; pixels outside the buffer are dropped.
    void plot(int x, int y, Color color);
    void fill(int x1, int y1, int x2, int y2, Color color);

    int width_;
    int height_;
    Color pen_ = 0x000000;
    Color brush_ = 0xFFFFFF;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace tamrilo
