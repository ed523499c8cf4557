// How stored points are turned to be seen upright: the file's own orientation (EXIF) and the
// user's rotation and flips, both one of the eight ways to lay a rectangle onto itself.
#pragma once

#include "import/Choices.h"

namespace tamrilo {

// First rows and columns swap (a mirror along the diagonal from the top left), then the
// result is mirrored left to right and top to bottom.
struct Orientation {
    bool transpose = false;
    bool flipX = false;
    bool flipY = false;

    // This one, then `next`.
    Orientation then(Orientation next) const;
    bool operator==(const Orientation&) const = default;
};

// EXIF's orientation 1 to 8 (what a viewer does to show the stored picture upright); any
// other value leaves it as stored.
Orientation exifOrientation(int value);

// The user's rotation (clockwise), then the flips.
Orientation chosenOrientation(Rotation rotation, bool flipHorizontal, bool flipVertical);
inline Orientation chosenOrientation(const ImportOptions& options) {
    return chosenOrientation(options.rotation, options.flipHorizontal, options.flipVertical);
}

}  // namespace tamrilo
