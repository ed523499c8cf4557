// The PC-E500's sizes under the short names the tests and fuzzers written for it use.
#pragma once

#include "machine/Machine.h"

namespace tamrilo {

inline constexpr int kWidth = kPcE500.width;
inline constexpr int kHeight = kPcE500.height;
inline constexpr int kBytesPerRow = kPcE500.bytesPerRow();
inline constexpr int kPictureBytes = kPcE500.pictureBytes();
inline constexpr int kScreenWidth = kPcE500.width;
inline constexpr int kScreenHeight = kPcE500.height;

}  // namespace tamrilo
