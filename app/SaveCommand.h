// Saving the lines as a BASIC file: the marked text or, with nothing marked, the last load's
// sixteen lines, with LF or CR LF line ends, written so that a failure leaves nothing behind.
#pragma once

#include <QString>

#include "app/FileSaveCommand.h"

namespace tamrilo {

class SaveCommand : public FileSaveCommand {
  public:
    // The save dialog's filters; the one chosen sets the line ends.
    static const QString kLfFilter;
    static const QString kCrLfFilter;

    SaveCommand(MainWindow& window, Dialogs& dialogs);

    // Asks for the file and writes it; the user is told of a failure.
    void run();

    // The name the dialog proposes: the loaded picture's with ".bas".
    QString proposedPath() const;

  private:
    QString filter_;     // the filter chosen last, so its line ends stay for the next save
    QString lastSaved_;  // where the last file went
};

}  // namespace tamrilo
