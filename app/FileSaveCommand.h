// What the window's save commands share: the window, its dialogs, the menu action, and a
// write that replaces the file whole or not at all and tells the user why it failed.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QAction;

namespace tamrilo {

class Dialogs;
class MainWindow;

class FileSaveCommand : public QObject {
  public:
    // For menus and keys.
    QAction* action() const { return action_; }

  protected:
    FileSaveCommand(MainWindow& window, Dialogs& dialogs, const QString& actionText);

    // False when the file could not be written; the user has been told why under `title`.
    bool writeOrTell(const QString& title, const QString& path, const QByteArray& bytes);

    MainWindow& window_;
    Dialogs& dialogs_;
    QAction* action_;
};

// writeFileAtomically for a path and bytes as the window has them: the system's reason
// when it failed; nothing has changed then.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes);

}  // namespace tamrilo
