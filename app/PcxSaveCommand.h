// "Als PCX speichern …": the one-bit picture of the last load as a PCX file, byte for byte
// what the converter's --write-pcx writes, replaced whole or not at all.
#pragma once

#include <QString>

#include "app/FileSaveCommand.h"

namespace tamrilo {

class PcxSaveCommand : public FileSaveCommand {
  public:
    static const QString kFilter;

    PcxSaveCommand(MainWindow& window, Dialogs& dialogs);

    // Asks for the file and writes it; the user is told of a failure.
    void run();

    // The picture's name with ".pcx"; where that is the picture itself, with "-1bit.pcx", so
    // that the file loaded is never proposed for replacing.
    QString proposedPath() const;
};

}  // namespace tamrilo
