#include "app/LoadHistory.h"

#include <QAbstractUndoItem>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "app/MainWindow.h"

namespace tamrilo {

namespace {

// Lives in the document's undo stack, which owns it and drops it with the step.
class LoadStep : public QAbstractUndoItem {
  public:
    LoadStep(QPlainTextEdit& text, MainWindow& window, std::optional<LoadResult> before,
             std::optional<LoadResult> after, int start)
        : text_(&text),
          window_(window),
          before_(std::move(before)),
          after_(std::move(after)),
          start_(start) {}

    void undo() override {
        window_.restoreLoad(before_);
        keepPlace();
    }
    void redo() override {
        window_.restoreLoad(after_);
        keepPlace();
    }

  private:
    // The text area puts the cursor at 0 after a step that ends in an item of this kind, and
    // scrolls to the top with it: once the step is through, the scroll position it had and
    // the cursor at the load's start come back.
    void keepPlace() {
        QPointer<QPlainTextEdit> text = text_;
        if (text == nullptr) {
            return;
        }
        const int scrolled = text->verticalScrollBar()->value();
        const int start = start_;
        QMetaObject::invokeMethod(
            text,
            [text, scrolled, start] {
                QTextCursor cursor(text->document());
                cursor.setPosition(std::min(start, text->document()->characterCount() - 1));
                text->setTextCursor(cursor);
                QScrollBar* bar = text->verticalScrollBar();
                bar->setValue(std::min(scrolled, bar->maximum()));
                text->ensureCursorVisible();
            },
            Qt::QueuedConnection);
    }

    QPointer<QPlainTextEdit> text_;
    MainWindow& window_;
    std::optional<LoadResult> before_;
    std::optional<LoadResult> after_;
    int start_;
};

}  // namespace

void recordLoadStep(QPlainTextEdit& text, MainWindow& window, std::optional<LoadResult> before,
                    std::optional<LoadResult> after, int start) {
    text.document()->appendUndoItem(
        new LoadStep(text, window, std::move(before), std::move(after), start));
}

}  // namespace tamrilo
