// Every modal question the window asks goes through here, so that tests can answer it.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "import/Import.h"

class QWidget;

namespace tamrilo {

class BackgroundScaling;

// A file's name, kept in the system's encoding, as the user's texts show it.
QString shownName(const std::string& path);
// The first line, then each item on a line of its own behind a bullet.
QString withBullets(QString first, const std::vector<std::string>& items);

class Dialogs {
  public:
    // What a file-save dialog was closed with: the path and the filter it was chosen under.
    struct SaveChoice {
        QString path;
        QString filter;
    };

    virtual ~Dialogs() = default;
    // A plain information message with one OK button.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question with "Ja" and "Nein": true for "Ja"; "Nein" is the default.
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
    // A file-open dialog; nothing when cancelled. `filter` is in Qt's form.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title,
                                            const QString& filter) = 0;
    // "Bild anpassen" for a picture that is imported, starting from `initial`, while the
    // picture is being scaled in the background: the choices confirmed with OK, nothing for
    // "Abbrechen" (or when the picture could not be decoded for `initial`).
    virtual std::optional<ImportOptions> adjustPicture(QWidget* parent, BackgroundScaling& picture,
                                                       const ImportOptions& initial) = 0;
    // A file-save dialog that proposes `proposed`, offers the filters of `filter` (Qt's form)
    // with `selected` chosen, and asks itself before a file is replaced; nothing when
    // cancelled.
    virtual std::optional<SaveChoice> saveFile(QWidget* parent, const QString& title,
                                               const QString& proposed, const QString& filter,
                                               const QString& selected) = 0;
    // The report of an exception that escaped an event handler: true to end the program.
    virtual bool askTerminate(const QString& title, const QString& text) = 0;
    // The last box before the program ends after such an exception.
    virtual void finalReport(const QString& title, const QString& text) = 0;
};

// The real thing: QMessageBox and Qt's own file dialog. The dialog remembers its last folder
// and filter for as long as the program runs, and nothing after that. Each stays wholly on
// the screen, whatever its size and the scale factor.
class QtDialogs : public Dialogs {
  public:
    QtDialogs();
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool question(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title,
                                    const QString& filter) override;
    std::optional<ImportOptions> adjustPicture(QWidget* parent, BackgroundScaling& picture,
                                               const ImportOptions& initial) override;
    std::optional<SaveChoice> saveFile(QWidget* parent, const QString& title,
                                       const QString& proposed, const QString& filter,
                                       const QString& selected) override;
    bool askTerminate(const QString& title, const QString& text) override;
    void finalReport(const QString& title, const QString& text) override;

  private:
    QString openFolder_;
    QString openFilter_;
};

}  // namespace tamrilo
