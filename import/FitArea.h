// Where an imported picture lands: in the screen columns that the chosen form converts, so
// that what the user sees is what the lines draw.
#pragma once

#include <cstdint>

#include "import/AreaScaler.h"
#include "import/Choices.h"

namespace tamrilo {

// The columns the sixteen lines convert, from column 0.
inline constexpr int kSixteenLineColumns = 97;

struct Fitting {
    Placement columns;
    Placement rows;
    int areaWidth = kWidth;  // the columns it was fitted into, from column 0
    Crop part;               // the crop as applied, within the picture; width 0: none
    bool outside = false;    // the crop asked for lies wholly outside the picture
};

// A picture seen as width x height, fitted with `fit` into columns 0 to areaWidth - 1 of the
// screen. A picture of exactly 240 x 32 is taken point for point, whatever the fit and the area,
// as a one-bit PCX of the whole screen is.
Fitting fitPicture(std::uint32_t width, std::uint32_t height, Fit fit, int areaWidth);

// The same for the part `crop` of the picture, cut to the picture; the whole picture is placed
// so that that part lands where the fit puts it.
Fitting fitPart(std::uint32_t width, std::uint32_t height, Fit fit, int areaWidth,
                const Crop& crop);

// The picture enlarged by zoom per cent (100 to 800) about the middle of where it lies, then
// moved by shiftX, shiftY screen points; a stretched picture stays as it is.
void moveAndZoom(Fitting& fitting, Fit fit, int zoom, int shiftX, int shiftY);

}  // namespace tamrilo
