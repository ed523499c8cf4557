// Where an imported picture lands: in the screen columns that the chosen form converts, so
// that what the user sees is what the lines draw.
#pragma once

#include <cstdint>
#include <string>

#include "import/Choices.h"
#include "import/render/AreaScaler.h"

namespace tamrilo {

// The columns the sixteen lines convert, from column 0.
inline constexpr int kSixteenLineColumns = kPcE500.defaultColumns();

struct Fitting {
    Placement columns;
    Placement rows;
    int areaWidth = kPcE500.width;  // the columns it was fitted into, from column 0
    Crop part;                      // the crop as applied, within the picture; width 0: none
    bool outside = false;           // the crop asked for lies wholly outside the picture
};

// A picture seen as width x height, fitted with `fit` into columns 0 to areaWidth - 1 of the
// machine's screen. A picture of exactly the screen's size is taken point for point, whatever
// the fit and the area, as a one-bit PCX of the whole screen is.
Fitting fitPicture(std::uint32_t width, std::uint32_t height, Fit fit, int areaWidth,
                   const Machine& screen);

// The same for the part `crop` of the picture, cut to the picture; the whole picture is placed
// so that that part lands where the fit puts it.
Fitting fitPart(std::uint32_t width, std::uint32_t height, Fit fit, int areaWidth, const Crop& crop,
                const Machine& screen);

// What decides where a picture lands besides its size and fit: the area, a crop, a zoom and
// a shift, and the machine whose screen it is, as ImportOptions and ScaledPicture carry them.
struct Placing {
    MachineId machine = MachineId::PcE500;
    int areaWidth = kPcE500.width;
    Crop crop = {};
    int zoom = 100;
    int shiftX = 0;
    int shiftY = 0;
};
Placing placingOf(const ImportOptions& options);
Placing placingOf(const ScaledPicture& picture);

// The fitting of a picture seen as width x height with all of that.
Fitting fitPlaced(std::uint32_t width, std::uint32_t height, Fit fit, const Placing& placing);

// Why a crop wholly outside a picture seen as width x height is refused, German.
std::string cropOutside(const Crop& crop, std::uint32_t width, std::uint32_t height);

// A crop counts in the picture's points; a decoder that reduces the picture delivers fewer,
// and the crop is counted in those.
void cropInDecoded(Placement& placement, std::uint32_t seen, std::uint32_t decoded);

// The picture enlarged by zoom per cent (100 to 800) about the middle of where it lies, then
// moved by shiftX, shiftY screen points; a stretched picture stays as it is.
void moveAndZoom(Fitting& fitting, Fit fit, int zoom, int shiftX, int shiftY);

// The part of a picture seen as width x height that a moved or enlarged placing leaves in its
// area, in the picture's points (every point it touches), so that the report can name it as
// a crop; width 0 when nothing is moved or enlarged, or when the whole picture or none of it
// stays in the area.
Crop shownPart(std::uint32_t width, std::uint32_t height, Fit fit, const Placing& placing);

}  // namespace tamrilo
