/*
 * Compares a window's fixed content size with the room on its screen and, where the room is short,
 * shrinks the window and moves its child widgets behind scroll bars. An event filter on the window
 * runs the fitting again when it is shown, moved or exposed, and stops once size and bars already
 * match. The bars' values are the source of the scroll position: the wheel and Tab change a bar,
 * and its signal moves the widgets. The size calculation stands apart from the widgets, so it can
 * be used for other windows as well.
 */
#include "app/ScrollToFit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

#include "app/ScreenPlace.h"

namespace tamrilo {

namespace {

// A child of the window it watches, so it is deleted with it. It filters two kinds of objects: the
// window itself and, once there are bars, the controls that Tab can reach.
class ScrollToFit : public QObject {
  public:
    ScrollToFit(QWidget& window, const QSize& content)
        : QObject(&window), window_(window), content_(content) {
        window.installEventFilter(this);
    }

    void refit() {
        const QScreen* screen = window_.screen();
        if (screen == nullptr) {
            return;
        }
        // Before the window is framed Qt knows no frame; the client area is the best guess.
        const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
        // A frame reported smaller than the client area counts as none, so it cannot enlarge the
        // room.
        const QSize room = screen->availableGeometry().size() - frame.expandedTo(QSize(0, 0));
        const int bar = window_.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const ScrollFit fit = scrollFit(content_, room, bar);
        // This ends the chain of events: the placing below moves the window, the move calls
        // refit() again, and that call finds nothing left to change.
        if (fit.size == window_.size() && fit.horizontal == shows(horizontal_) &&
            fit.vertical == shows(vertical_)) {
            return;
        }
        if (!fit.horizontal && !fit.vertical) {
            // The components go back to their designed places before the bars vanish; otherwise
            // they would stay shifted with no means to scroll back.
            scrollTo(QPoint(0, 0));
            for (QWidget* w : std::initializer_list<QWidget*>{horizontal_, vertical_, corner_}) {
                if (w != nullptr) {
                    w->hide();
                }
            }
            window_.setFixedSize(content_);
        } else {
            makeBars();
            // What is left for the content beside the bars. For content 800 x 600 in a room of
            // 1000 x 590 with bars of 16, the window is 816 x 590 and the view 800 x 590, so the
            // vertical range is 0 to 10 and the horizontal one 0 to 0.
            const QSize view = fit.size - QSize(fit.vertical ? bar : 0, fit.horizontal ? bar : 0);
            // A bar that stays hidden is given its range and page step too, since bringIntoView()
            // reads both bars.
            horizontal_->setGeometry(0, fit.size.height() - bar, view.width(), bar);
            horizontal_->setRange(0, std::max(0, content_.width() - view.width()));
            horizontal_->setPageStep(view.width());
            horizontal_->setVisible(fit.horizontal);
            vertical_->setGeometry(fit.size.width() - bar, 0, bar, view.height());
            vertical_->setRange(0, std::max(0, content_.height() - view.height()));
            vertical_->setPageStep(view.height());
            vertical_->setVisible(fit.vertical);
            corner_->setGeometry(view.width(), view.height(), bar, bar);
            corner_->setVisible(fit.horizontal && fit.vertical);
            window_.setFixedSize(fit.size);
            // A smaller range may have pulled a bar's value back, so the offset is taken from the
            // bars again.
            scrollTo(QPoint(horizontal_->value(), vertical_->value()));
        }
        // A new size is placed anew.
        centreOnScreen(window_);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Anything watched other than the window is one of the controls registered in makeBars().
        if (watched != &window_) {
            // A control reached with Tab comes into view; one clicked is in view already.
            if (event->type() == QEvent::FocusIn) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                    bringIntoView(*static_cast<QWidget*>(watched));
                }
            }
            return false;
        }
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Expose:
            case QEvent::ScreenChangeInternal:
                refit();
                return false;
            case QEvent::Wheel:
                return wheel(*static_cast<QWheelEvent*>(event));
            default:
                return false;
        }
    }

  private:
    // Asks whether the bar was hidden itself, not whether it is visible on the screen, so the
    // answer also holds before the window is shown.
    static bool shows(const QScrollBar* b) { return b != nullptr && !b->isHidden(); }

    // Both bars and the corner are made together, so one of them being there means all three are.
    void makeBars() {
        if (horizontal_ != nullptr) {
            return;
        }
        horizontal_ = new QScrollBar(Qt::Horizontal, &window_);
        vertical_ = new QScrollBar(Qt::Vertical, &window_);
        // Where the bars meet, the form does not show through.
        corner_ = new QWidget(&window_);
        corner_->setAutoFillBackground(true);
        for (QScrollBar* b : {horizontal_, vertical_}) {
            b->setFocusPolicy(Qt::NoFocus);
            b->setSingleStep(20);
            connect(b, &QScrollBar::valueChanged, this,
                    [this] { scrollTo(QPoint(horizontal_->value(), vertical_->value())); });
        }
        // The bars have given up the focus by now and are passed over. Only direct children
        // present at this moment are watched.
        for (QWidget* w : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->focusPolicy() & Qt::TabFocus) {
                w->installEventFilter(this);
            }
        }
    }

    // Moves the components so that the content's point `offset` is at the window's top-left
    // corner; the bars stay at the edges, above everything.
    void scrollTo(QPoint offset) {
        // Widgets move by the difference from the last offset, not to absolute places. Going from
        // 0 to 40 downwards moves a widget from y = 100 to y = 60.
        const QPoint by = offset - offset_;
        offset_ = offset;
        if (by.isNull()) {
            return;
        }
        for (QWidget* w : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Dialogs can be children of the window too, but their positions are on the screen and
            // must not scroll.
            if (w != horizontal_ && w != vertical_ && w != corner_ && !w->isWindow()) {
                w->move(w->pos() - by);
            }
        }
        // No null test is needed: the offset first leaves zero through a bar, so the bars exist
        // here.
        for (QWidget* w : std::initializer_list<QWidget*>{horizontal_, vertical_, corner_}) {
            w->raise();
        }
    }

    // The widget's whole extent where it fits the view, else its start.
    static int reach(int value, int start, int length, int view) {
        if (start < value) {
            return start;
        }
        // At value 0 with a view of 200, a control at 250 of length 30 gives 80, which puts its
        // end at the view's end. With length 300 it gives 250, its start.
        if (start + length > value + view) {
            return std::min(start, start + length - view);
        }
        return value;
    }

    void bringIntoView(const QWidget& w) {
        if (!shows(horizontal_) && !shows(vertical_)) {
            return;
        }
        // Adding the offset undoes the scrolling and gives the place in the content, the measure
        // the bars use.
        const QRect at = w.geometry().translated(offset_);
        horizontal_->setValue(
            reach(horizontal_->value(), at.x(), at.width(), horizontal_->pageStep()));
        vertical_->setValue(reach(vertical_->value(), at.y(), at.height(), vertical_->pageStep()));
    }

    bool wheel(QWheelEvent& event) {
        // With no vertical bar an ordinary turn of the wheel scrolls sideways.
        const bool sideways = event.angleDelta().x() != 0 || !shows(vertical_);
        QScrollBar* b = sideways ? horizontal_ : vertical_;
        if (!shows(b)) {
            return false;
        }
        QCoreApplication::sendEvent(b, &event);
        return true;
    }

    QWidget& window_;
    QSize content_;
    QScrollBar* horizontal_ = nullptr;  // made when first needed
    QScrollBar* vertical_ = nullptr;
    QWidget* corner_ = nullptr;
    // The content's point now at the window's top-left corner; changed in scrollTo() alone,
    // together with the widgets' positions.
    QPoint offset_;
};

}  // namespace

// The greater of the two frames is taken for width and height separately: an own frame of 0 x 0
// and a parent's of 2 x 30 give 2 x 30.
QSize dialogFrame(const QWidget& dialog) {
    const auto frameOf = [](const QWidget& w) {
        return (w.frameGeometry().size() - w.geometry().size()).expandedTo({0, 0});
    };
    QSize frame = frameOf(dialog);
    if (dialog.parentWidget() != nullptr) {
        frame = frame.expandedTo(frameOf(*dialog.parentWidget()->window()));
    }
    return frame;
}

// The order of the tests matters. With content 990 x 600, room 1000 x 590 and bars of 16, the
// height needs a bar, which leaves 984 of the width, so the width needs one as well and the size
// is the whole room.
ScrollFit scrollFit(const QSize& content, const QSize& room, int bar) {
    ScrollFit fit;
    fit.horizontal = content.width() > room.width();
    fit.vertical = content.height() > room.height();
    // A bar takes room from the other side, which may need a bar of its own then.
    fit.vertical = fit.vertical || (fit.horizontal && content.height() > room.height() - bar);
    fit.horizontal = fit.horizontal || (fit.vertical && content.width() > room.width() - bar);
    fit.size = QSize(fit.horizontal ? room.width() : content.width() + (fit.vertical ? bar : 0),
                     fit.vertical ? room.height() : content.height() + (fit.horizontal ? bar : 0));
    return fit;
}

// Each call adds a further filter with its own bars and offset, so a window should get one call.
void scrollWhenTooLarge(QWidget& window, const QSize& content) {
    (new ScrollToFit(window, content))->refit();
}

}  // namespace tamrilo
