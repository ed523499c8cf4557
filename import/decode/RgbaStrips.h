// A picture decoded elsewhere (a browser) that reaches the import in strips of rows, so that
// it is never whole in memory: each strip is scaled as it comes, for one fit, rotation and
// flips. A browser may have decoded the picture reduced; its own size then still places it,
// so that every fit lays it onto the screen as the whole picture, and the report says so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "import/Import.h"

namespace tamrilo {

class RowSink;

class RgbaStrips {
  public:
    RgbaStrips();
    ~RgbaStrips();
    RgbaStrips(const RgbaStrips&) = delete;
    RgbaStrips& operator=(const RgbaStrips&) = delete;

    // width x height: the picture's own size, upright and in sRGB; decodedWidth x
    // decodedHeight: the points that arrive (0: the same). Of options only the fit, the
    // rotation and the flips matter. False when the picture is refused (empty, or beyond the
    // import's limits): finish() then gives the reason.
    bool begin(const std::string& format, std::uint32_t width, std::uint32_t height,
               std::uint32_t decodedWidth, std::uint32_t decodedHeight,
               const ImportOptions& options);
    // count rows from firstRow on, each of decodedWidth points of 8-bit RGBA, not
    // premultiplied. Rows may come in any order; what never comes stays light.
    void rows(const std::uint8_t* rgba, std::uint32_t firstRow, std::uint32_t count);
    // The picture scaled; begin() starts the next one.
    ScaledPicture finish();

  private:
    std::unique_ptr<ScaledPicture> picture_;
    std::unique_ptr<RowSink> sink_;
    std::uint32_t width_ = 0;  // of the rows that arrive
    std::uint32_t height_ = 0;
};

}  // namespace tamrilo
