#include "app/DropLoad.h"

#include <QDropEvent>
#include <QMimeData>

#include "app/CommandLine.h"
#include "app/Unit1.h"

namespace tamrilo {

namespace {

// Sits on the window and on the text area's viewport, which takes drops of its own.
class DropFilter : public QObject {
  public:
    explicit DropFilter(TForm1& form) : QObject(&form), form_(form) {}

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
                loadLater(form_, files);
                return true;
            }
            default:
                return false;
        }
    }

  private:
    TForm1& form_;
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

void installDropLoad(TForm1& form) {
    auto* filter = new DropFilter(form);
    form.setAcceptDrops(true);
    form.installEventFilter(filter);
    form.Memo1->viewport()->installEventFilter(filter);
}

}  // namespace tamrilo
