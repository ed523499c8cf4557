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

}  // namespace tamrilo
