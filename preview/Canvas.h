// A drawing surface in the preview's own terms: y counts upwards from the bottom edge and
// rectangles include both corners.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrilo {

using Color = std::uint32_t;  // 0xRRGGBB

inline constexpr Color clWhite = 0xFFFFFF;
inline constexpr Color clBlue = 0x0000FF;
inline constexpr Color clGreen = 0x008000;

// Field order as the platform's rectangle record: the bottom edge comes before the right edge.
struct Rect {
    std::int32_t Left = 0;
    std::int32_t Bottom = 0;
    std::int32_t Right = 0;
    std::int32_t Top = 0;
};

struct Point {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

class Canvas {
  public:
    virtual ~Canvas() = default;
    virtual void setBrushColor(Color color) = 0;
    virtual void setPenColor(Color color) = 0;
    // Fills the box between (Left, Bottom) and (Right, Top), both corners included, whichever
    // of them is lower, in the current colour.
    virtual void fillRect(const Rect& rect) = 0;
    // A one-pixel line through the points in the pen colour, both end points drawn.
    virtual void polyline(const Point* points, std::size_t count) = 0;
};

}  // namespace tamrilo
