// "Bild anpassen": how a picture of another kind is made into the screen's one-bit picture,
// chosen with a live preview of the result. It opens at once: the picture is decoded and
// scaled in the background, and until a fit is ready the preview says that it is being
// prepared; OK (or Enter) pressed meanwhile acts once it is ready. "Abbrechen" or Esc stops
// the decoding. On a screen too small for it, all but its buttons scrolls. A choice that
// cannot be made is named with the reason, wrapped within the dialog's width.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <optional>

#include "app/BackgroundScaling.h"
#include "app/Components.h"
#include "image/ImageStore.h"
#include "import/Import.h"
#include "preview/Canvas.h"

class QCheckBox;
class QPushButton;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QScrollArea;
class QSlider;
class QSpinBox;

namespace tamrilo {

class ImportDialog : public QDialog {
    Q_OBJECT

  public:
    // Ends by itself, rejected, when the picture cannot be decoded for the fit it starts
    // with before anything could be shown: there is nothing to choose then.
    ImportDialog(BackgroundScaling& picture, const ImportOptions& initial,
                 QWidget* parent = nullptr);

    ImportOptions options() const;
    // The one-bit picture as the preview shows it; all light while it is being prepared.
    const ImageStore& result() const { return result_; }
    // Whether the preview waits for the chosen fit's scaling.
    bool preparing() const { return scaled_ == nullptr; }

    void accept() override;
    void reject() override;
    // OK was pressed while the preview was being prepared: the dialog ends once it is ready.
    bool acceptsWhenReady() const { return acceptWhenReady_; }

    QLabel* source = nullptr;  // what was read
    TPaintBox* preview = nullptr;
    QComboBox* fitBox = nullptr;
    QComboBox* ditherBox = nullptr;
    QSlider* thresholdSlider = nullptr;
    QSpinBox* thresholdBox = nullptr;
    QCheckBox* invertBox = nullptr;
    QComboBox* toneBox = nullptr;
    QSlider* brightnessSlider = nullptr;
    QSpinBox* brightnessBox = nullptr;
    QSlider* contrastSlider = nullptr;
    QSpinBox* contrastBox = nullptr;
    QCheckBox* autoLevelsBox = nullptr;
    QPushButton* rotateLeftButton = nullptr;
    QPushButton* rotateRightButton = nullptr;
    QPushButton* flipHorizontalButton = nullptr;  // checkable
    QPushButton* flipVerticalButton = nullptr;    // checkable
    QLabel* rotationLabel = nullptr;              // the rotation now
    QSpinBox* zoomBox = nullptr;                  // "Vergrößerung", 100 to 800 per cent
    QPushButton* resetButton = nullptr;           // every choice back to its first value
    QLabel* report = nullptr;  // the report line that OK will write, or why it cannot
    QDialogButtonBox* buttons = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void fitToScreen();
    // Shows these choices in the controls, without rendering.
    void showChoices(const ImportOptions& choices);
    void rotate(int quarters);
    void rescale();
    void ready();
    void render();
    void paintPreparing(QPainter& painter);
    // Dragging, the arrow keys and the wheel on the preview move and enlarge the picture.
    bool previewEvent(QEvent* event);
    void moveBy(int dx, int dy);

    QWidget* content_ = nullptr;  // all but the buttons
    QScrollArea* scroll_ = nullptr;
    BackgroundScaling& picture_;
    ImportOptions initial_;  // the scaling it opened with
    Rotation rotation_ = Rotation::None;
    MachineId machine_ = MachineId::PcE500;  // whose screen the picture is fitted into
    const ScaledPicture* scaled_ = nullptr;  // of the chosen fit; none while it is prepared
    bool shownOnce_ = false;                 // a fit has been shown: there is a choice
    bool acceptWhenReady_ = false;
    ImageStore result_;
    Rect rc_;
    int shiftX_ = 0;  // screen points the picture is moved from where its fit puts it
    int shiftY_ = 0;
    std::optional<QPoint> dragFrom_;  // where the drag's last whole point was
};

}  // namespace tamrilo
