/*
 * Writes a command's bytes to a file: writeOrTell hands them to writeAtomically, where an empty
 * result means success, and shows any reason in an error box.
 */
#include "app/FileSaveCommand.h"

#include <QAction>
#include <QFile>
#include <QWidget>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "output/AtomicFile.h"

namespace tamrilo {

// The window's widget owns this object, which owns the action, so both go with the window.
FileSaveCommand::FileSaveCommand(MainWindow& window, Dialogs& dialogs, const QString& actionText)
    : QObject(&window.widget()),
      window_(window),
      dialogs_(dialogs),
      action_(new QAction(actionText, this)) {}

bool FileSaveCommand::writeOrTell(const QString& title, const QString& path,
                                  const QByteArray& bytes) {
    if (const auto reason = writeAtomically(path, bytes)) {
        // One arg call fills both places, so a "%2" inside the path stays as it is.
        dialogs_.error(&window_.widget(), title,
                       tr("Die Datei „%1“ kann nicht geschrieben werden:\n%2").arg(path, *reason));
        return false;
    }
    return true;
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
    const auto failure = writeFileAtomically(QFile::encodeName(path).toStdString(),
                                             std::string_view(bytes.constData(), bytes.size()));
    if (failure) {
        return QString::fromStdString(failure->text);
    }
    return std::nullopt;
}

}  // namespace tamrilo
