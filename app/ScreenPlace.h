// Where the window goes on the screen: centred, and wholly inside the screen's available
// area whatever the scale factor and the screen size.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tamrilo {

// The top-left corner for a window of `frame` size (its decoration included): centred in
// `available`; where the window is larger than the area, at the area's left or top edge, so
// that its title bar and its left side stay on the screen.
QPoint placeInside(const QRect& available, const QSize& frame);

// Moves the top-level `window` to the centre of its screen now, and again once a window
// manager has framed it, so that the frame and not only the client area is centred.
// Calling it again does no harm.
void centreOnScreen(QWidget& window);

// Keeps the top-level `dialog` wholly inside its screen's available area, its frame
// included, whenever it is shown, framed, resized or moved: a dialog larger than the room
// takes the room (as far as its layout lets it shrink), and one reaching past an edge is
// moved back. Where it fits, it is left where it is.
void keepOnScreen(QWidget& dialog);

}  // namespace tamrilo
