// Draws the picture three times enlarged, with four guide lines, onto a 721 x 97 surface.
#pragma once

#include "image/ImageStore.h"
#include "preview/Canvas.h"

namespace tamrilo {

inline constexpr int kPreviewWidth = kWidth * 3 + 1;    // 721
inline constexpr int kPreviewHeight = kHeight * 3 + 1;  // 97

// Redraws the whole area whatever part was asked for. `rc` is the working rectangle; after
// the call it holds the last rectangle filled. The window passes its field `rc`, whose content
// is kept so; the page and the benchmark pass one of their own.
void paintPreview(const ImageStore& store, Canvas& canvas, Rect& rc);

}  // namespace tamrilo
