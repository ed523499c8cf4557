// "Bild anpassen": how a picture of another kind is made into the screen's one-bit picture,
// chosen with a live preview of the result; and the window's load of such a picture.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>
#include <string>

#include "app/Components.h"
#include "image/ImageStore.h"
#include "import/Import.h"
#include "preview/Canvas.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace tamrilo {

class Dialogs;
class TForm1;

// The picture being imported. Decoding and scaling is the slow part, so it runs once for
// each fit that is asked for; the one-bit rendering then works on the grey values alone.
class PictureImport {
  public:
    explicit PictureImport(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    const ScaledPicture& scaled(Fit fit);

  private:
    std::string path_;
    std::array<std::unique_ptr<ScaledPicture>, 4> scaled_;
};

class ImportDialog : public QDialog {
    Q_OBJECT

  public:
    // `picture` must have been scaled for `initial.fit` without an error.
    ImportDialog(PictureImport& picture, const ImportOptions& initial, QWidget* parent = nullptr);

    ImportOptions options() const;
    // The one-bit picture as the preview shows it.
    const ImageStore& result() const { return result_; }

    QLabel* source = nullptr;  // what was read
    TPaintBox* preview = nullptr;
    QComboBox* fitBox = nullptr;
    QComboBox* ditherBox = nullptr;
    QSlider* thresholdSlider = nullptr;
    QSpinBox* thresholdBox = nullptr;
    QCheckBox* invertBox = nullptr;
    QLabel* report = nullptr;  // the report line that OK will write, or why it cannot
    QDialogButtonBox* buttons = nullptr;

  private:
    void rescale();
    void render();

    PictureImport& picture_;
    const ScaledPicture* scaled_ = nullptr;
    ImageStore result_;
    Rect rc_;
};

// Loads the window's FileName, a picture that needs importing, after asking for the choices:
// preview, report line and sixteen lines, as one step for Undo. False when nothing changed:
// the picture could not be decoded (the user has been told why) or the import was cancelled.
bool importPicture(TForm1& form, Dialogs& dialogs);

}  // namespace tamrilo
