// Saving the lines as a BASIC file: the marked text or, with nothing marked, the last load's
// sixteen lines, with LF or CR LF line ends, written so that a failure leaves nothing behind.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QAction;

namespace tamrilo {

class Dialogs;
class MainWindow;

class SaveCommand : public QObject {
  public:
    // The save dialog's filters; the one chosen sets the line ends.
    static const QString kLfFilter;
    static const QString kCrLfFilter;

    SaveCommand(MainWindow& window, Dialogs& dialogs);

    // "Als BASIC-Datei speichern …", for menus and keys.
    QAction* action() const { return action_; }

    // Asks for the file and writes it; the user is told of a failure.
    void run();

    // The name the dialog proposes: the loaded picture's with ".bas".
    QString proposedPath() const;

  private:
    MainWindow& window_;
    Dialogs& dialogs_;
    QAction* action_;
    QString filter_;     // the filter chosen last, so its line ends stay for the next save
    QString lastSaved_;  // where the last file went
};

// writeFileAtomically for a path and bytes as the window has them: the system's reason
// when it failed; nothing has changed then.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes);

}  // namespace tamrilo
