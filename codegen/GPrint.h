// Turns columns 0 to 96 of the picture into sixteen GCURSOR/GPRINT lines for the PC-E500.
#pragma once

#include <array>
#include <string>

#include "image/ImageStore.h"
#include "image/Memo.h"

namespace tamrilo {

inline constexpr int kGPrintLines = 16;

// 2 to the power expon; expon must be at most 15.
unsigned pot(unsigned expon);

// The sixteen lines, numbered 10 to 17 and 20 to 27, in the order they are appended.
std::array<std::string, kGPrintLines> gprintLines(const ImageStore& store);

// Appends the sixteen lines to the end of memo.
void GPrint(const ImageStore& store, Memo& memo);

}  // namespace tamrilo
