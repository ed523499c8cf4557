#include "app/Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace tamrilo {

namespace {

// The info text separates its lines with CR LF; a message box wants plain line feeds.
QString forDisplay(QString text) {
    return text.replace(QStringLiteral("\r\n"), "\n");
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
    QMessageBox::information(parent, title, forDisplay(text));
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, forDisplay(text));
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, forDisplay(text));
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& title,
                                           const QString& filter) {
    // Qt's own dialog behaves the same on every desktop and matches patterns without regard
    // to case.
    const QString path = QFileDialog::getOpenFileName(
        parent, title, openFolder_, filter, &openFilter_, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    openFolder_ = QFileInfo(path).absolutePath();
    return path;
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
