// Draws the picture as far enlarged as it fits (the PC-E500's three times), with its machine's
// guide lines, onto a surface three times the PC-E500's screen and one pixel.
#pragma once

#include <algorithm>

#include "image/ImageStore.h"
#include "preview/Canvas.h"

namespace tamrilo {

inline constexpr int kPreviewWidth = kPcE500.width * 3 + 1;    // 721
inline constexpr int kPreviewHeight = kPcE500.height * 3 + 1;  // 97

// How many pixels a point of the machine's screen takes in the preview.
constexpr int previewScale(const Machine& m) {
    return std::min((kPreviewWidth - 1) / m.width, (kPreviewHeight - 1) / m.height);
}

// Redraws the whole area whatever part was asked for. `rc` is the working rectangle; after
// the call it holds the last rectangle filled. The window passes its field `rc`, whose content
// is kept so; the page and the benchmark pass one of their own.
void paintPreview(const ImageStore& store, Canvas& canvas, Rect& rc);

}  // namespace tamrilo
