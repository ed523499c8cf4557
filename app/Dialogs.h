// Every modal question the window asks goes through here, so that tests can answer it.
#pragma once

#include <QString>
#include <optional>

#include "import/Import.h"

class QWidget;

namespace tamrilo {

class PictureImport;

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // A plain information message with one OK button.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // A file-open dialog; nothing when cancelled. `filter` is in Qt's form.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title,
                                            const QString& filter) = 0;
    // "Bild anpassen" for a picture that is imported, starting from `initial`: the choices
    // confirmed with OK, nothing for "Abbrechen".
    virtual std::optional<ImportOptions> adjustPicture(QWidget* parent, PictureImport& picture,
                                                       const ImportOptions& initial) = 0;
    // The report of an exception that escaped an event handler: true to end the program.
    virtual bool askTerminate(const QString& title, const QString& text) = 0;
    // The last box before the program ends after such an exception.
    virtual void finalReport(const QString& title, const QString& text) = 0;
};

// The real thing: QMessageBox and Qt's own file dialog.
class QtDialogs : public Dialogs {
  public:
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title,
                                    const QString& filter) override;
    std::optional<ImportOptions> adjustPicture(QWidget* parent, PictureImport& picture,
                                               const ImportOptions& initial) override;
    bool askTerminate(const QString& title, const QString& text) override;
    void finalReport(const QString& title, const QString& text) override;
};

}  // namespace tamrilo
