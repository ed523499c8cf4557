// The one picture the program works on: 240 x 32 points, as decoded from a PCX file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tamrilo {

inline constexpr int kWidth = 240;
inline constexpr int kHeight = 32;
inline constexpr int kBytesPerRow = 30;
inline constexpr int kPictureBytes = kBytesPerRow * kHeight;  // 960

struct ImageStore {
    // Whole path of the file that the next load reads (or the last load read).
    std::string FileName;
    // Pixel bytes as run-length decoding yields them; index 960 exists but carries no picture.
    std::array<std::uint8_t, kPictureBytes + 1> B{};
    // DPunkt[x][y]: x the column from the left, y the row from the top, true = dark.
    bool DPunkt[kWidth][kHeight]{};
};

// Rebuilds every point from B[0..959]: a point is dark exactly when its bit is 0.
void rebuildPoints(ImageStore& store);

}  // namespace tamrilo
