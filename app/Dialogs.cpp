#include "app/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/ImportDialog.h"

namespace tamrilo {

namespace {

// The info text separates its lines with CR LF; a message box wants plain line feeds.
QString forDisplay(QString text) {
    return text.replace(QStringLiteral("\r\n"), "\n");
}

}  // namespace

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
    const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter, nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<ImportOptions> QtDialogs::adjustPicture(QWidget* parent, PictureImport& picture,
                                                      const ImportOptions& initial) {
    ImportDialog dialog(picture, initial, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.options();
}

bool QtDialogs::askTerminate(const QString& title, const QString& text) {
    return QMessageBox::critical(nullptr, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::finalReport(const QString& title, const QString& text) {
    QMessageBox::critical(nullptr, title, text);
}

}  // namespace tamrilo
