/*
 * Offers the last load's picture for saving: run() turns back without a load, asks for a path
 * starting from proposedPath(), encodes the picture in memory and leaves writing and reporting to
 * writeOrTell(). Cancelling the dialog ends the command silently.
 */
#include "app/PcxSaveCommand.h"

#include <QAction>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "import/Import.h"

namespace tamrilo {

const QString PcxSaveCommand::kFilter = QStringLiteral("PCX-Grafik (*.pcx)");

PcxSaveCommand::PcxSaveCommand(MainWindow& window, Dialogs& dialogs)
    : FileSaveCommand(window, dialogs, tr("Als PCX speichern …")) {
    action_->setObjectName(QStringLiteral("AlsPcx"));
    connect(action_, &QAction::triggered, this, &PcxSaveCommand::run);
}

QString PcxSaveCommand::proposedPath() const {
    const std::string file = window_.currentFile();
    if (file.empty()) {
        // With no current file there is no folder or name to derive from, so a fixed name in the
        // home folder serves.
        return QDir::home().filePath(QStringLiteral("tamrilo.pcx"));
    }
    const QFileInfo picture(shownName(file));
    const QDir folder(picture.absolutePath());
    // Only the last suffix is replaced: "cat.v2.png" becomes "cat.v2.pcx".
    const QString same = folder.filePath(picture.completeBaseName() + QStringLiteral(".pcx"));
    // Both sides are made absolute before comparing; a loaded "cat.pcx" is thus proposed as
    // "cat-1bit.pcx".
    if (QFileInfo(same).absoluteFilePath() == picture.absoluteFilePath()) {
        return folder.filePath(picture.completeBaseName() + QStringLiteral("-1bit.pcx"));
    }
    return same;
}

void PcxSaveCommand::run() {
    const QString title = tr("Als PCX speichern");
    const std::optional<LoadResult>& last = window_.lastLoad();
    if (!last) {
        dialogs_.information(&window_.widget(), title,
                             tr("Es gibt noch kein Bild zu speichern: erst eine Grafik laden."));
        return;
    }
    const auto choice =
        dialogs_.saveFile(&window_.widget(), title, proposedPath(), kFilter, kFilter);
    if (!choice) {
        return;
    }
    const std::vector<std::uint8_t> pcx = encodeOneBitPcx(last->picture);
    const QByteArray bytes(reinterpret_cast<const char*>(pcx.data()),
                           static_cast<qsizetype>(pcx.size()));
    writeOrTell(title, choice->path, bytes);
}

}  // namespace tamrilo
