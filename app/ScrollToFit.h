// A window of fixed size on a screen too small for it (a small screen, a large scale factor):
// the window takes the size that the screen's available area leaves, and its content scrolls
// behind scroll bars at the right and bottom edges. The components keep their places
// relative to one another; Tab brings the control it reaches into view, and the mouse wheel
// scrolls. Where the window fits, nothing changes.
#pragma once

#include <QSize>

class QWidget;

namespace tamrilo {

// The window's size for content of `content` size where `room` is what the screen leaves for
// the client area, and which scroll bars (of thickness `bar`) it needs: the content's own
// size where it fits, else no more than the room.
struct ScrollFit {
    QSize size;
    bool horizontal = false;
    bool vertical = false;
};
ScrollFit scrollFit(const QSize& content, const QSize& room, int bar);

// What the window manager's frame adds around `dialog`. Its own frame is known once it is
// framed; until then the frame of its parent's window, framed by the same window manager, is
// the best guess.
QSize dialogFrame(const QWidget& dialog);

// Keeps the top-level `window`, whose content of `content` size stands at fixed places,
// inside its screen's available area: now, and again when it is shown, framed or moved to
// another screen.
void scrollWhenTooLarge(QWidget& window, const QSize& content);

}  // namespace tamrilo
