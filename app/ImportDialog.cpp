/*
 * Lets the user adjust how a picture becomes one-bit and shows the outcome live. The controls and
 * a few fields hold the choices, and options() gathers them into one value. Choices that change
 * the geometry go through rescale(), which asks the background scaling for a matching picture;
 * tone, threshold, rendering and inversion go straight to render(). scaled_ is the state that the
 * rest depends on: null while the scaling is awaited, otherwise a success or a failure. render()
 * turns it into result_, the texts and the state of OK, and the preview paints from result_.
 */
#include "app/ImportDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/Dialogs.h"
#include "app/QtCanvas.h"
#include "app/ScrollToFit.h"
#include "load/Load.h"
#include "preview/PreviewPainter.h"

namespace tamrilo {

namespace {

// findData gives -1 for a value that no entry carries, and index -1 would leave the box without a
// selection, so the first entry is taken then.
void selectData(QComboBox* box, int value) {
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

// A string_view need not end in a null character, which translate() relies on, so the text is
// copied into a string first. Without a translation the text comes back as it is in the table.
QString fromTable(std::string_view text) {
    return QCoreApplication::translate("ImportDialog", std::string(text).c_str());
}

// A slider and a number box side by side for a setting of the table, with its range and tip.
QHBoxLayout* sliderRow(QWidget* parent, const Setting& setting, QSlider*& slider, QSpinBox*& box) {
    // Both widgets are handed back through the reference parameters and belong to the parent. They
    // share one range, so neither can cut off a value copied from the other. The constructor
    // connects them, after the starting values are set.
    slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(setting.min, setting.max);
    slider->setPageStep(10);
    box = new QSpinBox(parent);
    box->setRange(setting.min, setting.max);
    for (QWidget* w : std::initializer_list<QWidget*>{slider, box}) {
        w->setToolTip(fromTable(setting.tip));
    }
    auto* row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(box);
    return row;
}

// The entries of a choice table, each with its value and tooltip, in the table's order.
template <typename Value, std::size_t N>
void fillChoices(QComboBox* box, const Choice<Value> (&table)[N]) {
    // The box must keep the table's order: showChoices() finds an entry by the value stored here,
    // but options() uses the box's index as an index into the same table.
    for (const Choice<Value>& c : table) {
        box->addItem(QCoreApplication::translate("ImportDialog", std::string(c.label).c_str()),
                     static_cast<int>(c.value));
        if (!c.tip.empty()) {
            box->setItemData(
                box->count() - 1,
                QCoreApplication::translate("ImportDialog", std::string(c.tip).c_str()),
                Qt::ToolTipRole);
        }
    }
}

}  // namespace

// Builds the controls, sets the starting choices, asks for the first scaling and connects the
// signals last. The picture service is held by reference and must outlive the dialog. render()
// already runs in here, so it has to cope with a dialog that is not shown yet.
ImportDialog::ImportDialog(BackgroundScaling& picture, const ImportOptions& initial,
                           QWidget* parent)
    : QDialog(parent), picture_(picture), initial_(initial) {
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(tr("Bild anpassen"));

    source = new QLabel(this);
    source->setObjectName(QStringLiteral("source"));
    source->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The window's own preview painter, so that the picture looks here as it will there.
    preview = new TPaintBox(this);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    preview->setAccessibleName(tr("Vorschau"));
    preview->setAccessibleDescription(tr("Das Bild, wie OK es lädt, dreifach vergrößert"));
    // Painting computes nothing anew: it draws what the last render() left in result_. While
    // scaled_ is null a notice takes the place of the picture.
    preview->setOnPaint([this](QPainter& painter, const QRect&) {
        if (preparing()) {
            paintPreparing(painter);
            return;
        }
        QtCanvas canvas(painter, kPreviewHeight);
        paintPreview(result_, canvas, rc_);
    });

    fitBox = new QComboBox(this);
    fitBox->setObjectName(QStringLiteral("fitBox"));
    fillChoices(fitBox, kFits);

    ditherBox = new QComboBox(this);
    ditherBox->setObjectName(QStringLiteral("ditherBox"));
    fillChoices(ditherBox, kDithers);

    // The slider and the number box show one value. options() reads the slider, so the box counts
    // through the connection between the two.
    thresholdSlider = new QSlider(Qt::Horizontal, this);
    thresholdSlider->setObjectName(QStringLiteral("thresholdSlider"));
    thresholdSlider->setRange(0, 255);
    thresholdSlider->setPageStep(16);
    thresholdBox = new QSpinBox(this);
    thresholdBox->setObjectName(QStringLiteral("thresholdBox"));
    thresholdBox->setRange(0, 255);
    thresholdBox->setAccessibleName(tr("Schwelle"));
    // Every rendering compares with the level, so it moves the split between dark and light
    // for all of them, not only for "Schwelle".
    const QString thresholdTip = tr("Grauwert, unter dem ein Punkt dunkel wird (0 bis 255)");
    thresholdSlider->setToolTip(thresholdTip);
    thresholdBox->setToolTip(thresholdTip);
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(thresholdSlider, 1);
    thresholdRow->addWidget(thresholdBox);

    invertBox = new QCheckBox(tr("&Umkehren"), this);
    invertBox->setObjectName(QStringLiteral("invertBox"));
    invertBox->setToolTip(fromTable(kInvert.tip));

    toneBox = new QComboBox(this);
    toneBox->setObjectName(QStringLiteral("toneBox"));
    fillChoices(toneBox, kTones);
    QHBoxLayout* brightnessRow = sliderRow(this, kBrightness, brightnessSlider, brightnessBox);
    brightnessSlider->setObjectName(QStringLiteral("brightnessSlider"));
    brightnessBox->setObjectName(QStringLiteral("brightnessBox"));
    brightnessBox->setAccessibleName(tr("Helligkeit"));
    QHBoxLayout* contrastRow = sliderRow(this, kContrast, contrastSlider, contrastBox);
    contrastSlider->setObjectName(QStringLiteral("contrastSlider"));
    contrastBox->setObjectName(QStringLiteral("contrastBox"));
    contrastBox->setAccessibleName(tr("Kontrast"));
    autoLevelsBox = new QCheckBox(tr("Tonwerte auto&matisch"), this);
    autoLevelsBox->setObjectName(QStringLiteral("autoLevelsBox"));
    autoLevelsBox->setToolTip(fromTable(kAutoLevels.tip));

    // Turning and mirroring change what is scaled; each combination is scaled once.
    rotateLeftButton = new QPushButton(tr("&Links drehen"), this);
    rotateLeftButton->setObjectName(QStringLiteral("rotateLeftButton"));
    rotateLeftButton->setToolTip(fromTable(choiceOf(kRotations, Rotation::Left).tip));
    rotateRightButton = new QPushButton(tr("&Rechts drehen"), this);
    rotateRightButton->setObjectName(QStringLiteral("rotateRightButton"));
    rotateRightButton->setToolTip(fromTable(choiceOf(kRotations, Rotation::Right).tip));
    flipHorizontalButton = new QPushButton(tr("Waagrecht s&piegeln"), this);
    flipHorizontalButton->setObjectName(QStringLiteral("flipHorizontalButton"));
    flipHorizontalButton->setCheckable(true);
    flipHorizontalButton->setToolTip(fromTable(choiceOf(kFlips, Flip::Horizontal).tip));
    flipVerticalButton = new QPushButton(tr("Senkrecht spi&egeln"), this);
    flipVerticalButton->setObjectName(QStringLiteral("flipVerticalButton"));
    flipVerticalButton->setCheckable(true);
    flipVerticalButton->setToolTip(fromTable(choiceOf(kFlips, Flip::Vertical).tip));
    rotationLabel = new QLabel(this);
    rotationLabel->setObjectName(QStringLiteral("rotationLabel"));
    auto* turnRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{rotateLeftButton, rotateRightButton,
                                                      flipHorizontalButton, flipVerticalButton}) {
        turnRow->addWidget(w);
    }
    turnRow->addWidget(rotationLabel, 1);
    // Moving and enlarging: the preview takes drags, arrow keys and the wheel.
    preview->setFocusPolicy(Qt::StrongFocus);
    preview->setCursor(Qt::OpenHandCursor);
    preview->setToolTip(
        tr("Ziehen, Pfeiltasten (mit Umschalt acht Punkte) oder Mausrad: "
           "Bild verschieben und vergrößern"));
    // The dialog sees the preview's events before the preview does, so dragging, keys and wheel
    // are handled in previewEvent() without a widget class of their own.
    preview->installEventFilter(this);
    zoomBox = new QSpinBox(this);
    zoomBox->setObjectName(QStringLiteral("zoomBox"));
    zoomBox->setRange(kZoom.min, kZoom.max);
    zoomBox->setSingleStep(kZoomStep);
    zoomBox->setSuffix(QStringLiteral(" %"));
    zoomBox->setToolTip(tr("Das Bild vergrößern (100 bis 800 %), nicht beim Strecken"));
    resetButton = new QPushButton(tr("&Zurücksetzen"), this);
    resetButton->setObjectName(QStringLiteral("resetButton"));
    resetButton->setToolTip(tr("Alle Einstellungen auf ihre Vorgaben zurücksetzen"));

    report = new QLabel(this);
    report->setObjectName(QStringLiteral("report"));
    report->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long refusal wraps instead of widening the dialog past the preview.
    report->setWordWrap(true);
    report->setFixedWidth(kPreviewWidth);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));

    auto* choices = new QFormLayout;
    choices->addRow(tr("&Anpassung:"), fitBox);
    choices->addRow(tr("&Darstellung:"), ditherBox);
    // A row whose field is a layout gets no buddy by itself, so the label is made by hand; without
    // the buddy its Alt key would not lead to the slider. Brightness and contrast below need the
    // same.
    auto* thresholdLabel = new QLabel(tr("&Schwelle:"), this);
    thresholdLabel->setBuddy(thresholdSlider);
    choices->addRow(thresholdLabel, thresholdRow);
    choices->addRow(QString(), invertBox);
    choices->addRow(tr("&Tonwerte:"), toneBox);
    auto* brightnessLabel = new QLabel(tr("&Helligkeit:"), this);
    brightnessLabel->setBuddy(brightnessSlider);
    choices->addRow(brightnessLabel, brightnessRow);
    auto* contrastLabel = new QLabel(tr("&Kontrast:"), this);
    contrastLabel->setBuddy(contrastSlider);
    choices->addRow(contrastLabel, contrastRow);
    choices->addRow(QString(), autoLevelsBox);
    choices->addRow(tr("Drehen:"), turnRow);
    choices->addRow(tr("&Vergrößerung:"), zoomBox);
    choices->addRow(QString(), resetButton);
    // Everything but the buttons scrolls on a screen too small for it; the buttons stay.
    content_ = new QWidget(this);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(source);
    layout->addWidget(preview, 0, Qt::AlignHCenter);
    layout->addLayout(choices);
    layout->addWidget(report);
    // Keeps content_ at its layout's size hint. When the report wraps onto more lines content_
    // grows, and its resize event makes eventFilter() fit the scroll area again.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area takes over content_, which must have its layout by then: Qt does not show a
    // widget whose layout is added later.
    scroll_->setWidget(content_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(scroll_);
    outer->addWidget(buttons);
    // The dialog follows its contents in the same way, so fitToScreen() has to set only the size
    // of scroll_ and the dialog's own size comes from that.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    content_->installEventFilter(this);
    installEventFilter(this);

    // The choices first, then the signals, so that setting them up renders nothing twice.
    machine_ = initial.machine;
    // options() reads the controls, so they have to hold the starting choices before render()
    // runs.
    showChoices(initial);
    // Null here means that the scaling is still to come; render() then shows the waiting state and
    // ready() brings the picture later.
    scaled_ = picture_.scaled(initial);
    render();

    connect(&picture_, &BackgroundScaling::ready, this, &ImportDialog::ready);
    connect(fitBox, &QComboBox::currentIndexChanged, this, &ImportDialog::rescale);
    connect(ditherBox, &QComboBox::currentIndexChanged, this, &ImportDialog::render);
    // Slider and box set each other, which ends by itself because setValue emits nothing for an
    // unchanged value. Typing 100 in the box moves the slider to 100, and the slider's signal
    // finds the box at 100 already. Of the two, only the slider is connected to render(), so one
    // change renders once.
    connect(thresholdSlider, &QSlider::valueChanged, thresholdBox, &QSpinBox::setValue);
    connect(thresholdBox, &QSpinBox::valueChanged, thresholdSlider, &QSlider::setValue);
    connect(thresholdSlider, &QSlider::valueChanged, this, &ImportDialog::render);
    connect(invertBox, &QCheckBox::toggled, this, &ImportDialog::render);
    // Tone and its controls work on the values already scaled: the preview follows at once.
    connect(toneBox, &QComboBox::currentIndexChanged, this, &ImportDialog::render);
    for (auto [slider, box] :
         {std::pair{brightnessSlider, brightnessBox}, std::pair{contrastSlider, contrastBox}}) {
        connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, &QSpinBox::valueChanged, slider, &QSlider::setValue);
        connect(slider, &QSlider::valueChanged, this, &ImportDialog::render);
    }
    connect(autoLevelsBox, &QCheckBox::toggled, this, &ImportDialog::render);
    // A quarter turn to the left is made as three to the right.
    connect(rotateLeftButton, &QPushButton::clicked, this, [this] { rotate(3); });
    connect(rotateRightButton, &QPushButton::clicked, this, [this] { rotate(1); });
    connect(flipHorizontalButton, &QPushButton::toggled, this, &ImportDialog::rescale);
    connect(flipVerticalButton, &QPushButton::toggled, this, &ImportDialog::rescale);
    connect(zoomBox, &QSpinBox::valueChanged, this, &ImportDialog::rescale);
    // Resets in two steps: first all choices but the fit with their signals blocked, then the fit.
    // Machine and column width are no choices of this dialog and stay as they are.
    connect(resetButton, &QPushButton::clicked, this, [this] {
        ImportOptions defaults;
        defaults.fit = options().fit;  // kept below, so that its change rescales once
        {
            // Without the blockers each control set by showChoices() could start a rendering or
            // scaling of its own from half-reset choices. They end with this block, so the fit's
            // signal below gets through; fitBox itself needs none, as it is set to the fit it
            // already shows.
            const QSignalBlocker blockers[] = {QSignalBlocker(ditherBox),
                                               QSignalBlocker(thresholdSlider),
                                               QSignalBlocker(thresholdBox),
                                               QSignalBlocker(invertBox),
                                               QSignalBlocker(toneBox),
                                               QSignalBlocker(brightnessSlider),
                                               QSignalBlocker(brightnessBox),
                                               QSignalBlocker(contrastSlider),
                                               QSignalBlocker(contrastBox),
                                               QSignalBlocker(autoLevelsBox),
                                               QSignalBlocker(flipHorizontalButton),
                                               QSignalBlocker(flipVerticalButton),
                                               QSignalBlocker(zoomBox)};
            showChoices(defaults);
        }
        // The index of the default fit. Setting the index a box already has emits nothing, so in
        // that case rescale() is called directly; otherwise a reset zoom, rotation or shift would
        // not reach the preview.
        const int contain = fitBox->findData(static_cast<int>(ImportOptions{}.fit));
        if (fitBox->currentIndex() != contain) {
            fitBox->setCurrentIndex(contain);  // rescales
        } else {
            rescale();
        }
    });
    // accept() and reject() are virtual, so these connections end up in the overrides below, with
    // their handling of a scaling that is still running.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Sized before it is placed on the screen.
    fitToScreen();
}

// Collects the choices as they stand now; the scaling, the rendering and the dialog's caller all
// see the same ones. A box index that the table does not know leaves the default of ImportOptions.
// Rotation, shift and machine have no control to read from and come from fields.
ImportOptions ImportDialog::options() const {
    ImportOptions o;
    o.areaWidth = initial_.areaWidth;  // the form's columns, which the dialog does not choose
    o.fit = choiceAt(kFits, fitBox->currentIndex()).value_or(o.fit);
    o.dither = choiceAt(kDithers, ditherBox->currentIndex()).value_or(o.dither);
    o.threshold = thresholdSlider->value();
    o.invert = invertBox->isChecked();
    o.tone = choiceAt(kTones, toneBox->currentIndex()).value_or(o.tone);
    o.brightness = brightnessSlider->value();
    o.contrast = contrastSlider->value();
    o.autoLevels = autoLevelsBox->isChecked();
    o.rotation = rotation_;
    o.flipHorizontal = flipHorizontalButton->isChecked();
    o.flipVertical = flipVerticalButton->isChecked();
    o.machine = machine_;
    o.zoom = zoomBox->value();
    o.shiftX = shiftX_;
    o.shiftY = shiftY_;
    return o;
}

// Returning true for a preview event keeps it from the preview and ends its handling here. Size
// and position events are only watched and go on to the base class.
bool ImportDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == preview && previewEvent(event)) {
        return true;
    }
    // The content grows with a longer report; the frame is known once the dialog is framed.
    if ((watched == content_ && event->type() == QEvent::Resize) ||
        (watched == this && (event->type() == QEvent::Move || event->type() == QEvent::Expose))) {
        fitToScreen();
    }
    return QDialog::eventFilter(watched, event);
}

// Fits once more before the dialog appears, since the screen may be another one than at
// construction.
void ImportDialog::showEvent(QShowEvent* event) {
    fitToScreen();
    QDialog::showEvent(event);
}

// Limits the scroll area so that the whole dialog, with its frame, margins and buttons, fits into
// the free area of its screen. It runs again whenever the content, the position or the visibility
// changes.
void ImportDialog::fitToScreen() {
    const QScreen* screen = this->screen();
    // Without a screen there is nothing to measure against, and the size stays as it was.
    if (screen == nullptr) {
        return;
    }
    const QSize frame = dialogFrame(*this);
    const QMargins m = layout()->contentsMargins();
    const QSize around(m.left() + m.right(),
                       m.top() + m.bottom() + layout()->spacing() + buttons->sizeHint().height());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The room for the content is the free area less the frame and what surrounds the scroll area.
    // With 1024 × 600 free, a frame of 16 × 39 and 18 × 49 around, 990 × 512 remain. The scroll
    // bar's thickness goes along because a bar takes room from the content.
    const ScrollFit fit =
        scrollFit(content_->sizeHint(), screen->availableGeometry().size() - frame - around, bar);
    // This does not set off another resize of content_, whose size comes from its own layout; so
    // the event filter does not run in a circle.
    scroll_->setFixedSize(fit.size);
}

// Callers must see to it that no signals act meanwhile: the constructor calls this before
// connecting, the reset button under blockers. For that reason slider and box are both set here,
// as they cannot follow each other then.
void ImportDialog::showChoices(const ImportOptions& c) {
    selectData(fitBox, static_cast<int>(c.fit));
    selectData(ditherBox, static_cast<int>(c.dither));
    thresholdSlider->setValue(c.threshold);
    thresholdBox->setValue(c.threshold);
    invertBox->setChecked(c.invert);
    selectData(toneBox, static_cast<int>(c.tone));
    brightnessSlider->setValue(c.brightness);
    brightnessBox->setValue(c.brightness);
    contrastSlider->setValue(c.contrast);
    contrastBox->setValue(c.contrast);
    autoLevelsBox->setChecked(c.autoLevels);
    // Rotation and shift live in fields, not in controls, so they are written directly, and the
    // label is brought up to date with the rotation.
    rotation_ = c.rotation;
    rotationLabel->setText(fromTable(choiceOf(kRotations, rotation_).label));
    flipHorizontalButton->setChecked(c.flipHorizontal);
    flipVerticalButton->setChecked(c.flipVertical);
    zoomBox->setValue(c.zoom);
    shiftX_ = c.shiftX;
    shiftY_ = c.shiftY;
}

// Adds to the shift so far, in screen points and not in preview pixels, with positive values to
// the right and down. No limit is applied here.
void ImportDialog::moveBy(int dx, int dy) {
    shiftX_ += dx;
    shiftY_ += dy;
    rescale();
}

// True means that the event is used up; false leaves it to the preview's usual handling.
bool ImportDialog::previewEvent(QEvent* event) {
    // The preview shows each screen point as far enlarged as it fits.
    const int kScale = previewScale(machineOf(machine_));
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) {
                return false;
            }
            dragFrom_ = e->position().toPoint();
            preview->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        case QEvent::MouseMove: {
            // Without a starting point no drag with the left button is under way, and the move is
            // left alone.
            if (!dragFrom_) {
                return false;
            }
            const QPoint delta =
                (static_cast<QMouseEvent*>(event)->position().toPoint() - *dragFrom_) / kScale;
            // Only whole screen points move the picture, and the starting point advances by just
            // those, so the rest counts for the next move. QPoint's division rounds to the
            // nearest: at a scale of 3, 5 pixels give 2 points, the start advances by 6, and the
            // -1 left over evens out later. Setting the start to the mouse position instead would
            // let the picture drift away from it.
            if (!delta.isNull()) {
                *dragFrom_ += delta * kScale;
                moveBy(delta.x(), delta.y());
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            dragFrom_.reset();
            preview->setCursor(Qt::OpenHandCursor);
            return true;
        case QEvent::Wheel: {
            // Qt reports 120 for one notch of a usual wheel, so 240 means two steps of the zoom
            // box. The box keeps the result within its range, and its signal rescales if the value
            // changed.
            const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
            zoomBox->setValue(zoomBox->value() + notches * zoomBox->singleStep());
            return true;
        }
        case QEvent::KeyPress: {
            auto* e = static_cast<QKeyEvent*>(event);
            const int step = (e->modifiers() & Qt::ShiftModifier) ? 8 : 1;
            switch (e->key()) {
                case Qt::Key_Left:
                    moveBy(-step, 0);
                    return true;
                case Qt::Key_Right:
                    moveBy(step, 0);
                    return true;
                case Qt::Key_Up:
                    moveBy(0, -step);
                    return true;
                case Qt::Key_Down:
                    moveBy(0, step);
                    return true;
                // Other keys pass through, so that Tab, Enter and Esc keep their meaning in the
                // dialog.
                default:
                    return false;
            }
        }
        default:
            return false;
    }
}

// Counts in quarter turns to the right, which needs the values of Rotation to run from 0 to 3 in
// that order. From 3, one more gives 4 % 4 = 0; from 0, a left turn gives 3. Adding 3 instead of
// taking 1 away avoids a negative remainder.
void ImportDialog::rotate(int quarters) {
    rotation_ = static_cast<Rotation>((static_cast<int>(rotation_) + quarters) % 4);
    rotationLabel->setText(fromTable(choiceOf(kRotations, rotation_).label));
    rescale();
}

// Closes the dialog only with a picture that was scaled successfully. render() also calls this
// through the event queue, so the state is checked here afresh: the choices may have changed since
// the call was queued.
void ImportDialog::accept() {
    if (preparing()) {
        // Enter while a fit is scaled is not lost: it acts once the preview is ready.
        acceptWhenReady_ = true;
        report->setText(
            tr("Das Bild wird gelesen und angepasst; OK wirkt, sobald es fertig "
               "ist …"));
        return;
    }
    // After a failed scaling there is nothing to load, and the dialog stays open for another
    // choice.
    if (scaled_ != nullptr && !scaled_->ok()) {
        return;
    }
    QDialog::accept();
}

// Drops a waiting OK and stops the background work before the dialog ends. The button, Esc and a
// failure of the very first scaling all come through here.
void ImportDialog::reject() {
    acceptWhenReady_ = false;
    picture_.stop();
    QDialog::reject();
}

// For choices that change which points are scaled: fit, rotation, mirroring, zoom and shift. A
// null result is no error but the waiting state, which render() shows until ready() is called.
void ImportDialog::rescale() {
    // A fit or orientation not scaled before is decoded anew in the background; the preview
    // says so.
    scaled_ = picture_.scaled(options());
    render();
}

// The scaling that has finished may belong to choices the user has since left. So the service is
// asked for the present ones, and if they are not done the preview goes on waiting.
void ImportDialog::ready() {
    if (const ScaledPicture* scaled = picture_.done(options())) {
        scaled_ = scaled;
        render();
    }
}

// Uses the palette's window and text colours, so the notice stays readable in a dark scheme too.
void ImportDialog::paintPreparing(QPainter& painter) {
    painter.fillRect(preview->rect(), palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(preview->rect(), Qt::AlignCenter, tr("Vorschau wird vorbereitet …"));
}

// Brings result_, both texts and OK into line with scaled_, in one of three states: waiting,
// failed or ready. It scales nothing, so it must run after each change of scaled_ or of a choice.
void ImportDialog::render() {
    const ImportOptions chosen = options();
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    if (scaled_ == nullptr) {
        result_ = ImageStore{};
        source->setText(QFileInfo(shownName(picture_.name())).fileName());
        report->setText(acceptWhenReady_ ? tr("Das Bild wird gelesen und angepasst; OK wirkt, "
                                              "sobald es fertig ist …")
                                         : tr("Das Bild wird gelesen und angepasst …"));
        // OK stays usable while waiting: accept() remembers the press instead of closing.
        ok->setEnabled(true);
    } else if (!scaled_->ok()) {
        // Applies only if the very scaling the dialog opened with failed before anything was
        // shown. The rejection is queued because render() may still be running inside the
        // constructor, where ending the dialog would have no effect on a later exec().
        if (!shownOnce_ && picture_.done(initial_) == scaled_) {
            // Nothing to choose from: the caller tells the user why.
            QMetaObject::invokeMethod(this, &ImportDialog::reject, Qt::QueuedConnection);
        }
        // A JPEG is decoded at a size that depends on the fit, and may fail at one size only.
        result_ = ImageStore{};
        // An OK given in advance was meant for a picture that now does not exist, so it must not
        // take effect on the next fit that succeeds.
        acceptWhenReady_ = false;
        // Both texts go in with one call, so a per cent sign followed by a digit in the first is
        // not taken for the place of the second.
        report->setText(tr("„%1“ geht bei diesem Bild nicht: %2")
                            .arg(fromTable(choiceOf(kFits, chosen.fit).label),
                                 QString::fromStdString(scaled_->error)));
        ok->setEnabled(false);
    } else {
        // What OK would load, as the load service gives it.
        const LoadResult trial = loadScaled(*scaled_, chosen, ImageStore{}, OutputForm{});
        // Only the picture, findings and warnings of the trial are used; it starts from an empty
        // store and nothing is loaded into the window. result_ also serves result().
        result_ = trial.picture;
        source->setText(tr("%1: %2 %3 × %4 Punkte")
                            .arg(QFileInfo(shownName(picture_.name())).fileName(),
                                 QString::fromStdString(scaled_->format))
                            .arg(scaled_->sourceWidth)
                            .arg(scaled_->sourceHeight));
        // A longer text here makes content_ higher, which leads to fitToScreen() through the event
        // filter.
        report->setText(withBullets(QString::fromStdString(trial.findings.value_or(std::string())),
                                    trial.warnings));
        ok->setEnabled(true);
        // From now on a failing choice is reported in the dialog instead of closing it, since the
        // user can go back to one that worked.
        shownOnce_ = true;
        // The flag is cleared first, so the remembered OK acts once. Queuing the call lets
        // render() finish before the dialog ends.
        if (acceptWhenReady_) {
            acceptWhenReady_ = false;
            QMetaObject::invokeMethod(this, &ImportDialog::accept, Qt::QueuedConnection);
        }
    }
    // Only requests a repaint; the painting follows from the event loop and finds result_ and
    // scaled_ already matching.
    preview->update();
}

}  // namespace tamrilo
