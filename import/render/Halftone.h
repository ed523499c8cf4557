// The renderings that work on the whole screen at once, shared by the one-bit rendering and
// its benchmarks: an even error diffusion and the optimised halftone.
#pragma once

#include <array>

#include "image/ImageStore.h"
#include "import/Import.h"

namespace tamrilo {

// Row by row, the screen's width a row, 0 dark to 255 light.
using ScreenValues = std::array<float, kMaxPoints>;
using ScreenDark = std::array<bool, kMaxPoints>;

// Floyd-Steinberg's weights in serpentine order with a small threshold modulation, its error
// store started as it stands after many rows: dark and light areas get their sparse points
// spread over all their rows instead of rows of dots after a dark band.
void diffuseEvenly(const ScreenValues& grey, float split, const ScreenArea& area,
                   const Machine& screen, ScreenDark& dark);

// Moves single rare points (light in values within `reach` of black, dark within `reach` of
// white) to nearby rows that lack them, where the blurred error allows: no few rows hold all
// of a dark grey's light points. The count of points stays.
void spreadRows(const ScreenValues& grey, float reach, const ScreenArea& area,
                const Machine& screen, ScreenDark& dark);

// Improves `dark` in place by toggling points and swapping neighbours while that brings the
// result, blurred as the eye blurs it from a step away, nearer to `light`; a wide blur in the
// same measure keeps the local share of light points, so sparse points in shadows and
// highlights stay (there with a little slack, as each of them costs much of the error).
// Points outside `area` are left as they are. Deterministic.
void optimiseHalftone(const ScreenValues& light, const ScreenArea& area, const Machine& screen,
                      ScreenDark& dark);

}  // namespace tamrilo
