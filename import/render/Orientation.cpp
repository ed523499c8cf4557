// The eight orientations composed: the file's own and the user's turn, one after the other.
#include "import/render/Orientation.h"

namespace tamrilo {

Orientation Orientation::then(Orientation next) const {
    // On coordinates about the centre each is a signed swap: a swap that follows moves this
    // one's flips onto the other axis.
    const bool ownX = next.transpose ? flipY : flipX;
    const bool ownY = next.transpose ? flipX : flipY;
    return {transpose != next.transpose, ownX != next.flipX, ownY != next.flipY};
}

Orientation exifOrientation(int value) {
    switch (value) {
        case 2:
            return {false, true, false};
        case 3:
            return {false, true, true};
        case 4:
            return {false, false, true};
        case 5:
            return {true, false, false};
        case 6:  // a quarter turn clockwise
            return {true, true, false};
        case 7:
            return {true, true, true};
        case 8:  // a quarter turn counter-clockwise
            return {true, false, true};
        default:
            return {};
    }
}

Orientation chosenOrientation(Rotation rotation, bool flipHorizontal, bool flipVertical) {
    Orientation turn;
    switch (rotation) {
        case Rotation::None:
            break;
        case Rotation::Right:
            turn = exifOrientation(6);
            break;
        case Rotation::Half:
            turn = exifOrientation(3);
            break;
        case Rotation::Left:
            turn = exifOrientation(8);
            break;
    }
    return turn.then({false, flipHorizontal, flipVertical});
}

}  // namespace tamrilo
