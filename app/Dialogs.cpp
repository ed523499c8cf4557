#include "app/Dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include "app/ImportDialog.h"
#include "app/ScreenPlace.h"

namespace tamrilo {

QString shownName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString withBullets(QString first, const std::vector<std::string>& items) {
    for (const std::string& item : items) {
        first += QStringLiteral("\n• ") + QString::fromStdString(item);
    }
    return first;
}

namespace {

// The info text separates its lines with CR LF; a message box wants plain line feeds.
QString forDisplay(QString text) {
    return text.replace(QStringLiteral("\r\n"), "\n");
}

// A message box over a window not yet on the screen (the info at start) would come up where
// that window stands before it is placed: it is centred on the screen instead, and kept
// inside it.
int run(QMessageBox& box) {
    const QWidget* parent = box.parentWidget();
    if (parent == nullptr || !parent->window()->isVisible()) {
        centreOnScreen(box);
    }
    keepOnScreen(box);
    return box.exec();
}

void show(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(icon, title, forDisplay(text), QMessageBox::Ok, parent);
    run(box);
}

}  // namespace

QtDialogs::QtDialogs() {
    // Qt's file dialog keeps its history, last folder and view in QtProject.conf and reads
    // them back at the next start. The program keeps no settings, so Qt's settings go to a
    // place where no file can exist: /dev/null is no folder, for root neither.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
        }
    }
}

void QtDialogs::information(QWidget* parent, const QString& title, const QString& text) {
    show(QMessageBox::Information, parent, title, text);
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
    show(QMessageBox::Warning, parent, title, text);
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    show(QMessageBox::Critical, parent, title, text);
}

bool QtDialogs::question(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, forDisplay(text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return run(box) == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& title,
                                           const QString& filter) {
    // Qt's own dialog behaves the same on every desktop and matches patterns without regard
    // to case.
    QFileDialog dialog(parent, title, openFolder_, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!openFilter_.isEmpty()) {
        dialog.selectNameFilter(openFilter_);
    }
    keepOnScreen(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString path = dialog.selectedFiles().constFirst();
    openFilter_ = dialog.selectedNameFilter();
    openFolder_ = QFileInfo(path).absolutePath();
    return path;
}

std::optional<ImportOptions> QtDialogs::adjustPicture(QWidget* parent, BackgroundScaling& picture,
                                                      const ImportOptions& initial) {
    ImportDialog dialog(picture, initial, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.options();
}

std::optional<Dialogs::SaveChoice> QtDialogs::saveFile(QWidget* parent, const QString& title,
                                                       const QString& proposed,
                                                       const QString& filter,
                                                       const QString& selected) {
    QFileDialog dialog(parent, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.selectNameFilter(selected);
    // A name typed without a suffix gets the proposed one.
    dialog.setDefaultSuffix(QFileInfo(proposed).suffix());
    dialog.selectFile(proposed);
    keepOnScreen(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return SaveChoice{dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

bool QtDialogs::askTerminate(const QString& title, const QString& text) {
    return QMessageBox::critical(nullptr, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::finalReport(const QString& title, const QString& text) {
    QMessageBox::critical(nullptr, title, text);
}

}  // namespace tamrilo
