#include "app/DropLoad.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>

#include "app/MainWindow.h"

namespace tamrilo {

namespace {

// Sits on the window and on the text area's viewport, which takes drops of its own.
class DropFilter : public QObject {
  public:
    explicit DropFilter(MainWindow& window) : QObject(&window.widget()), window_(window) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDropEvent*>(event);
                if (!droppedFiles(*drag->mimeData()).isEmpty()) {
                    drag->acceptProposedAction();
                    return true;
                }
                return false;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QStringList files = droppedFiles(*drop->mimeData());
                if (files.isEmpty()) {
                    return false;
                }
                drop->acceptProposedAction();
                // After the drop has ended: a message about a file must not keep the file
                // manager waiting for the drop's end.
                loadLater(window_, files);
                return true;
            }
            default:
                return false;
        }
    }

  private:
    MainWindow& window_;
};

}  // namespace

QStringList droppedFiles(const QMimeData& data) {
    QStringList files;
    if (!data.hasFormat(QStringLiteral("text/uri-list"))) {
        return files;
    }
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

void installDropLoad(MainWindow& window) {
    auto* filter = new DropFilter(window);
    window.widget().setAcceptDrops(true);
    window.widget().installEventFilter(filter);
    window.textArea().viewport()->installEventFilter(filter);
}

}  // namespace tamrilo
