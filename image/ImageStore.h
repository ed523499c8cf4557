// The one picture the program works on, the size of its machine's screen, as decoded from a
// PCX file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machine/Machine.h"

namespace tamrilo {

struct ImageStore {
    // The machine whose screen the picture is for.
    MachineId machine = MachineId::PcE500;
    // Whole path of the file that the next load reads (or the last load read).
    std::string FileName;
    // Pixel bytes as run-length decoding yields them, bytesPerRow() a row; the index after the
    // machine's picture bytes exists but carries no picture.
    std::array<std::uint8_t, kMaxPictureBytes + 1> B{};
    // DPunkt[x][y]: x the column from the left, y the row from the top, true = dark.
    bool DPunkt[kMaxWidth][kMaxHeight]{};

    const Machine& screen() const { return machineOf(machine); }
};

// Rebuilds every point from B's picture bytes: a point is dark exactly when its bit is 0.
void rebuildPoints(ImageStore& store);

}  // namespace tamrilo
