#include "app/SaveCommand.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/Dialogs.h"
#include "app/PlainText.h"
#include "app/Unit1.h"
#include "output/AtomicFile.h"

namespace tamrilo {

const QString SaveCommand::kLfFilter = QStringLiteral("BASIC-Datei, Zeilenende LF (*.bas)");
const QString SaveCommand::kCrLfFilter = QStringLiteral("BASIC-Datei, Zeilenende CR LF (*.bas)");

SaveCommand::SaveCommand(TForm1& form, Dialogs& dialogs)
    : QObject(&form),
      form_(form),
      dialogs_(dialogs),
      action_(new QAction(tr("Als BASIC-Datei speichern …"), this)),
      filter_(kLfFilter) {
    // Shown with its key in the menus it is in.
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    action_->setShortcutContext(Qt::WindowShortcut);
    form.addAction(action_);
    connect(action_, &QAction::triggered, this, &SaveCommand::run);
}

QString SaveCommand::proposedPath() const {
    if (!form_.Store.FileName.empty()) {
        const QFileInfo picture(shownName(form_.Store.FileName));
        return QDir(picture.absolutePath()).filePath(picture.completeBaseName() + ".bas");
    }
    if (!lastSaved_.isEmpty()) {
        return lastSaved_;
    }
    return QDir::home().filePath(QStringLiteral("tamrilo.bas"));
}

void SaveCommand::run() {
    const QString title = tr("Als BASIC-Datei speichern");
    QString text = outgoingText(*form_.Memo1, form_.LastLines);
    if (text.isEmpty()) {
        dialogs_.information(&form_, title,
                             tr("Es gibt noch nichts zu speichern: erst eine Grafik laden "
                                "oder Zeilen markieren."));
        return;
    }
    const auto choice = dialogs_.saveFile(&form_, title, proposedPath(),
                                          kLfFilter + QStringLiteral(";;") + kCrLfFilter, filter_);
    if (!choice) {
        return;
    }
    if (choice->filter == kLfFilter || choice->filter == kCrLfFilter) {
        filter_ = choice->filter;
    }
    // A text file's last line ends like the others.
    if (!text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1Char('\n');
    }
    if (filter_ == kCrLfFilter) {
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    if (const auto reason = writeAtomically(choice->path, text.toUtf8())) {
        dialogs_.error(
            &form_, title,
            tr("Die Datei „%1“ kann nicht geschrieben werden:\n%2").arg(choice->path, *reason));
        return;
    }
    lastSaved_ = choice->path;
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
    const auto failure = writeFileAtomically(QFile::encodeName(path).toStdString(),
                                             std::string_view(bytes.constData(), bytes.size()));
    if (failure) {
        return QString::fromLocal8Bit(failure->c_str());
    }
    return std::nullopt;
}

}  // namespace tamrilo
