/*
 * Takes the text the window would give out, asks for a path and a line-end filter, and hands the
 * finished UTF-8 bytes to the base class to write. The filter chosen in one save is preselected in
 * the next, and cancelling the dialog changes nothing. With no text the user gets a message and no
 * dialog opens.
 */
#include "app/SaveCommand.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "app/Dialogs.h"
#include "app/MainWindow.h"

namespace tamrilo {

const QString SaveCommand::kLfFilter = QStringLiteral("BASIC-Datei, Zeilenende LF (*.bas)");
const QString SaveCommand::kCrLfFilter = QStringLiteral("BASIC-Datei, Zeilenende CR LF (*.bas)");

SaveCommand::SaveCommand(MainWindow& window, Dialogs& dialogs)
    : FileSaveCommand(window, dialogs, tr("Als BASIC-Datei speichern …")), filter_(kLfFilter) {
    // Shown with its key in the menus it is in.
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    action_->setShortcutContext(Qt::WindowShortcut);
    window.widget().addAction(action_);
    connect(action_, &QAction::triggered, this, &SaveCommand::run);
}

// A loaded picture comes before the last save, so the proposal follows the picture. Only the last
// suffix is cut: haus.v2.bmp gives haus.v2.bas.
QString SaveCommand::proposedPath() const {
    if (const std::string file = window_.currentFile(); !file.empty()) {
        const QFileInfo picture(shownName(file));
        return QDir(picture.absolutePath()).filePath(picture.completeBaseName() + ".bas");
    }
    if (!lastSaved_.isEmpty()) {
        return lastSaved_;
    }
    return QDir::home().filePath(QStringLiteral("tamrilo.bas"));
}

void SaveCommand::run() {
    const QString title = tr("Als BASIC-Datei speichern");
    QString text = window_.outgoingText();
    if (text.isEmpty()) {
        dialogs_.information(&window_.widget(), title,
                             tr("Es gibt noch nichts zu speichern: erst eine Grafik laden "
                                "oder Zeilen markieren."));
        return;
    }
    const auto choice = dialogs_.saveFile(&window_.widget(), title, proposedPath(),
                                          kLfFilter + QStringLiteral(";;") + kCrLfFilter, filter_);
    if (!choice) {
        return;
    }
    // A filter that is neither of the two leaves the earlier choice in force.
    if (choice->filter == kLfFilter || choice->filter == kCrLfFilter) {
        filter_ = choice->filter;
    }
    // A text file's last line ends like the others.
    if (!text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    // Done after the final line feed is added, so that one is widened too.
    if (filter_ == kCrLfFilter) {
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    // After a failed write the earlier path stays the one to propose.
    if (writeOrTell(title, choice->path, text.toUtf8())) {
        lastSaved_ = choice->path;
    }
}

}  // namespace tamrilo
