#include "app/ScreenPlace.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace tamrilo {

namespace {

int centredStart(int areaStart, int areaLength, int length) {
    const int centred = areaStart + (areaLength - length) / 2;
    // Not past the far edge, but never before the near one: the title bar comes first.
    return std::max(areaStart, std::min(centred, areaStart + areaLength - length));
}

// Whether Qt knows the frame round the window: until it has read the frame's extents it
// gives the client area, or a meaningless rectangle.
bool frameKnown(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return frame.contains(window.geometry()) && frame.size() != window.size();
}

QSize frameSize(const QWidget& window) {
    // Before the window is framed the client area is the best guess.
    return frameKnown(window) ? window.frameGeometry().size() : window.size();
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
// its size, so the user's own placing is left alone. The decoration often comes without any
// event of the window's own (the window manager keeps the window where it is and puts the
// frame round it), so for a while after it is shown the frame is also looked at on a timer.
class Recentre : public QObject {
  public:
    explicit Recentre(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
        watch_.setInterval(kLookEveryMs);
        connect(&watch_, &QTimer::timeout, this, [this] {
            look();
            if (shown_.hasExpired(kWatchMs)) {
                watch_.stop();
            }
        });
    }

    void placeNow() {
        placedFor_ = frameSize(window_);
        place(window_);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            shown_.start();
            nudged_ = false;
            watch_.start();
        } else if (event->type() == QEvent::Hide) {
            watch_.stop();
        }
        look();
        return false;
    }

  private:
    // A loaded machine may take seconds to frame a window.
    static constexpr int kLookEveryMs = 25;
    static constexpr qint64 kNudgeAfterMs = 250;
    static constexpr qint64 kWatchMs = 5000;

    void look() {
        if (!window_.isVisible()) {
            return;
        }
        if (frameSize(window_) != placedFor_) {
            placeNow();
        } else if (!nudged_ && shown_.isValid() && shown_.hasExpired(kNudgeAfterMs) &&
                   !frameKnown(window_)) {
            // Qt reads the frame's extents again only when the window is next configured:
            // if it read them before the window manager had set them, it keeps seeing no
            // frame. A move by one point makes the window manager configure the window; the
            // next look centres it with the frame it really has (or, with no window manager,
            // where it was).
            nudged_ = true;
            placedFor_ = QSize();
            window_.move(window_.pos() + QPoint(1, 0));
        }
    }

    QWidget& window_;
    QSize placedFor_;
    QTimer watch_;
    QElapsedTimer shown_;
    bool nudged_ = false;
};

// The frame's width at each side, once the window manager has framed the window; before
// that, the parent window's, framed by the same window manager, is the best guess.
QMargins frameMargins(const QWidget& window) {
    const auto of = [](const QWidget& w) {
        const QRect inner = w.geometry();
        const QRect outer = w.frameGeometry();
        return QMargins(std::max(0, inner.left() - outer.left()),
                        std::max(0, inner.top() - outer.top()),
                        std::max(0, outer.right() - inner.right()),
                        std::max(0, outer.bottom() - inner.bottom()));
    };
    QMargins margins = of(window);
    if (margins.isNull() && window.parentWidget() != nullptr) {
        margins = of(*window.parentWidget()->window());
    }
    return margins;
}

class KeepOnScreen : public QObject {
  public:
    explicit KeepOnScreen(QWidget& dialog) : QObject(&dialog), dialog_(dialog) {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Expose:
                fit();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    void fit() {
        const QScreen* screen = dialog_.screen();
        if (fitting_ || screen == nullptr) {
            return;
        }
        fitting_ = true;
        const QRect area = screen->availableGeometry();
        const QMargins frame = frameMargins(dialog_);
        const QSize room =
            area.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        if (dialog_.width() > room.width() || dialog_.height() > room.height()) {
            dialog_.resize(dialog_.size().boundedTo(room));
        }
        const QRect framed(dialog_.pos(), dialog_.size().grownBy(frame));
        if (!area.contains(framed)) {
            const auto inside = [](int start, int length, int areaStart, int areaLength) {
                return std::max(areaStart, std::min(start, areaStart + areaLength - length));
            };
            dialog_.move(inside(framed.x(), framed.width(), area.x(), area.width()),
                         inside(framed.y(), framed.height(), area.y(), area.height()));
        }
        fitting_ = false;
    }

    QWidget& dialog_;
    bool fitting_ = false;
};

}  // namespace

void keepOnScreen(QWidget& dialog) {
    for (QObject* child : dialog.children()) {
        if (dynamic_cast<KeepOnScreen*>(child) != nullptr) {
            return;
        }
    }
    new KeepOnScreen(dialog);
}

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
