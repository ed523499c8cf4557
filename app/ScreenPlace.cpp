#include "app/ScreenPlace.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tamrilo {

namespace {

int centredStart(int areaStart, int areaLength, int length) {
    const int centred = areaStart + (areaLength - length) / 2;
    // Not past the far edge, but never before the near one: the title bar comes first.
    return std::max(areaStart, std::min(centred, areaStart + areaLength - length));
}

QSize frameSize(const QWidget& window) {
    // Before the window is shown Qt knows no frame; the client area is the best guess.
    const QSize frame = window.frameGeometry().size();
    return frame.isValid() && !frame.isEmpty() ? frame.expandedTo(window.size()) : window.size();
}

void place(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return;
    }
    window.move(placeInside(screen->availableGeometry(), frameSize(window)));
}

// Centres the window again whenever its frame has a size it was not centred for: the frame
// grows once, when the window manager decorates the window, while moving it by hand keeps
// its size, so the user's own placing is left alone.
class Recentre : public QObject {
  public:
    explicit Recentre(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

    void placeNow() {
        placedFor_ = frameSize(window_);
        place(window_);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Expose:
                if (frameSize(window_) != placedFor_) {
                    placeNow();
                }
                break;
            default:
                break;
        }
        return false;
    }

  private:
    QWidget& window_;
    QSize placedFor_;
};

}  // namespace

QPoint placeInside(const QRect& available, const QSize& frame) {
    return {centredStart(available.x(), available.width(), frame.width()),
            centredStart(available.y(), available.height(), frame.height())};
}

void centreOnScreen(QWidget& window) {
    Recentre* recentre = nullptr;
    for (QObject* child : window.children()) {
        recentre = recentre ? recentre : dynamic_cast<Recentre*>(child);
    }
    if (recentre == nullptr) {
        recentre = new Recentre(window);
    }
    recentre->placeNow();
}

}  // namespace tamrilo
