// Turns the picture into GCURSOR/GPRINT lines for its machine, cut as the machine's description
// says: for the PC-E500 by default columns 0 to 96 in sixteen lines, on request the whole width
// in forty; for the PC-G850V always the whole screen.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "image/ImageStore.h"

namespace tamrilo {

inline constexpr int kGPrintLines = 16;
inline constexpr int kGPrintLinesFullWidth = 40;

// 2 to the power expon; expon must be at most 15.
unsigned pot(unsigned expon);

// The PC-E500's sixteen lines, numbered 10 to 17 and 20 to 27, in the order they are appended.
std::array<std::string, kGPrintLines> gprintLines(const ImageStore& store);

// The default lines of the store's machine (on the PC-E500 the sixteen lines), or the whole
// width: on the PC-E500 followed by the rest of the width in three sections of eight lines,
// numbered from 30, 40 and 50.
std::vector<std::string> gprintLines(const ImageStore& store, bool fullWidth);

}  // namespace tamrilo
