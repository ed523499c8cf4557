// "Bild anpassen": how a picture of another kind is made into the screen's one-bit picture,
// chosen with a live preview of the result; and the window's question for it.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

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
class MainWindow;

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

// Asks for the choices with which the window loads a picture that needs importing; they
// become the run's choices. Nothing when the picture cannot be decoded (the user has been
// told why) or the user cancelled; else the picture is scaled for the choices' fit.
std::optional<ImportOptions> chooseImport(MainWindow& window, Dialogs& dialogs,
                                          PictureImport& picture);

}  // namespace tamrilo
