// "Als PCX speichern …": the one-bit picture of the last load as a PCX file, byte for byte
// what the converter's --write-pcx writes, replaced whole or not at all.
#pragma once

#include <QObject>
#include <QString>

class QAction;

namespace tamrilo {

class Dialogs;
class MainWindow;

class PcxSaveCommand : public QObject {
  public:
    static const QString kFilter;

    PcxSaveCommand(MainWindow& window, Dialogs& dialogs);

    QAction* action() const { return action_; }

    // Asks for the file and writes it; the user is told of a failure.
    void run();

    // The picture's name with ".pcx"; where that is the picture itself, with "-1bit.pcx", so
    // that the file loaded is never proposed for replacing.
    QString proposedPath() const;

  private:
    MainWindow& window_;
    Dialogs& dialogs_;
    QAction* action_;
};

}  // namespace tamrilo
