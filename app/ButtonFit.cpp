#include "app/ButtonFit.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace tamrilo {

namespace {

// Whether the caption at `font` fits the area the style draws it in, with the style's margin
// to spare.
bool fitsAt(const QPushButton& button, const QFont& font) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QStyle* style = button.style();
    const QRect area = style->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const QSize text = QFontMetrics(font).size(Qt::TextShowMnemonic, button.text());
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    return text.width() + margin <= area.width() && text.height() <= area.height();
}

class CaptionFit : public QObject {
  public:
    explicit CaptionFit(QPushButton& button) : QObject(&button), button_(button) {
        // A new desktop font is told to the window alone; the button's own follows.
        button.window()->installEventFilter(this);
        button.installEventFilter(this);
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool desktop = watched != &button_ && type == QEvent::ApplicationFontChange;
        const bool style = watched == &button_ && type == QEvent::StyleChange;
        if (!fitting_ && (desktop || style)) {
            fit();
        }
        return false;
    }

  private:
    void fit() {
        fitting_ = true;
        // Start from the desktop's font, so that a smaller one later gives the caption its
        // full size back.
        QFont font = QApplication::font(&button_);
        const bool pixels = font.pointSizeF() <= 0;
        qreal size = pixels ? font.pixelSize() : font.pointSizeF();
        while (!fitsAt(button_, font) && size > 5) {
            size -= pixels ? 1 : 0.5;
            if (pixels) {
                font.setPixelSize(static_cast<int>(size));
            } else {
                font.setPointSizeF(size);
            }
        }
        button_.setFont(font);
        fitting_ = false;
    }

    QPushButton& button_;
    bool fitting_ = false;
};

}  // namespace

void keepCaptionWhole(QPushButton& button) {
    new CaptionFit(button);
}

bool captionFits(const QPushButton& button) {
    return fitsAt(button, button.font());
}

}  // namespace tamrilo
