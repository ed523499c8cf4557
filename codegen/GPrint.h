// Turns the picture into GCURSOR/GPRINT lines for the PC-E500: by default columns 0 to 96 in
// sixteen lines, on request all 240 columns in forty.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "image/ImageStore.h"

namespace tamrilo {

inline constexpr int kGPrintLines = 16;
inline constexpr int kGPrintLinesFullWidth = 40;

// The first picture column of each section of lines: columns 0 to 48 and 49 to 96 make the
// sixteen lines, the others the rest of the width. The preview's guide lines stand where the
// sections after the first begin.
inline constexpr int kSectionColumns[5] = {0, 49, 97, 145, 193};

// 2 to the power expon; expon must be at most 15.
unsigned pot(unsigned expon);

// The sixteen lines, numbered 10 to 17 and 20 to 27, in the order they are appended.
std::array<std::string, kGPrintLines> gprintLines(const ImageStore& store);

// The sixteen lines, or with fullWidth followed by columns 97 to 144 as lines 30 to 37, 145 to
// 192 as 40 to 47 and 193 to 239 as 50 to 57.
std::vector<std::string> gprintLines(const ImageStore& store, bool fullWidth);

}  // namespace tamrilo
