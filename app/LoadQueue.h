// Loads the files asked for one after another, in the order asked: the load command's, the
// command line's and the drops' alike. Each file is read off the UI thread; a picture of
// another kind opens "Bild anpassen" at once and is decoded and scaled in the background
// meanwhile. The window keeps answering throughout, and the cursor shows that the program is
// busy while a file is read or a picture prepared. A file of BASIC lines (".bas", ".txt")
// is appended as it is and shows what its lines draw.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/BusyCursor.h"
#include "import/Import.h"
#include "load/Load.h"

namespace tamrilo {

class BackgroundScaling;
class Dialogs;
class MainWindow;

class LoadQueue : public QObject {
  public:
    LoadQueue(MainWindow& window, Dialogs& dialogs);

    // Loads the file once the loads asked for before are done. A file that cannot be read
    // or decoded is reported with its name and the reason, and changes nothing.
    void add(const QString& file);
    // Whether a load is in progress or waiting.
    bool busy() const { return running_ || !waiting_.isEmpty(); }

  private:
    void next();
    void fileRead();
    void importPicture(std::vector<std::uint8_t> bytes);
    void imported(const ScaledPicture& scaled);
    void undecodable(const ScaledPicture& scaled);
    void done();
    // The store a load starts from, named for the file being loaded.
    ImageStore before() const;

    MainWindow& window_;
    Dialogs& dialogs_;
    QStringList waiting_;
    bool running_ = false;
    QString file_;        // the one being loaded
    bool lines_ = false;  // it is a file of BASIC lines
    QFutureWatcher<LoadFile> reading_;
    std::optional<BusyCursor> busy_;
    BackgroundScaling* scaling_ = nullptr;  // while a picture is imported
    ImportOptions chosen_;
};

}  // namespace tamrilo
