#include "app/ImportDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <optional>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/QtCanvas.h"
#include "preview/PreviewPainter.h"

namespace tamrilo {

namespace {

void selectData(QComboBox* box, int value) {
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

// The entries of a choice table, each with its value and tooltip, in the table's order.
template <typename Value, std::size_t N>
void fillChoices(QComboBox* box, const Choice<Value> (&table)[N]) {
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

ImportDialog::ImportDialog(PictureImport& picture, const ImportOptions& initial, QWidget* parent)
    : QDialog(parent), picture_(picture) {
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(tr("Bild anpassen"));

    source = new QLabel(this);
    source->setObjectName(QStringLiteral("source"));
    source->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The window's own preview painter, so that the picture looks here as it will there.
    preview = new TPaintBox(this);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    preview->setOnPaint([this](QPainter& painter, const QRect&) {
        QtCanvas canvas(painter, kPreviewHeight);
        paintPreview(result_, canvas, rc_);
    });

    fitBox = new QComboBox(this);
    fitBox->setObjectName(QStringLiteral("fitBox"));
    fillChoices(fitBox, kFits);

    ditherBox = new QComboBox(this);
    ditherBox->setObjectName(QStringLiteral("ditherBox"));
    fillChoices(ditherBox, kDithers);

    thresholdSlider = new QSlider(Qt::Horizontal, this);
    thresholdSlider->setObjectName(QStringLiteral("thresholdSlider"));
    thresholdSlider->setRange(0, 255);
    thresholdSlider->setPageStep(16);
    thresholdBox = new QSpinBox(this);
    thresholdBox->setObjectName(QStringLiteral("thresholdBox"));
    thresholdBox->setRange(0, 255);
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

    report = new QLabel(this);
    report->setObjectName(QStringLiteral("report"));
    report->setTextInteractionFlags(Qt::TextSelectableByMouse);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));

    auto* choices = new QFormLayout;
    choices->addRow(tr("&Anpassung:"), fitBox);
    choices->addRow(tr("&Darstellung:"), ditherBox);
    auto* thresholdLabel = new QLabel(tr("&Schwelle:"), this);
    thresholdLabel->setBuddy(thresholdSlider);
    choices->addRow(thresholdLabel, thresholdRow);
    choices->addRow(QString(), invertBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(source);
    layout->addWidget(preview, 0, Qt::AlignHCenter);
    layout->addLayout(choices);
    layout->addWidget(report);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The choices first, then the signals, so that setting them up renders nothing twice.
    selectData(fitBox, static_cast<int>(initial.fit));
    selectData(ditherBox, static_cast<int>(initial.dither));
    thresholdSlider->setValue(initial.threshold);
    thresholdBox->setValue(initial.threshold);
    invertBox->setChecked(initial.invert);
    scaled_ = &picture_.scaled(initial.fit);
    render();

    connect(fitBox, &QComboBox::currentIndexChanged, this, &ImportDialog::rescale);
    connect(ditherBox, &QComboBox::currentIndexChanged, this, &ImportDialog::render);
    connect(thresholdSlider, &QSlider::valueChanged, thresholdBox, &QSpinBox::setValue);
    connect(thresholdBox, &QSpinBox::valueChanged, thresholdSlider, &QSlider::setValue);
    connect(thresholdSlider, &QSlider::valueChanged, this, &ImportDialog::render);
    connect(invertBox, &QCheckBox::toggled, this, &ImportDialog::render);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ImportOptions ImportDialog::options() const {
    ImportOptions o;
    o.fit = static_cast<Fit>(fitBox->currentData().toInt());
    o.dither = static_cast<Dither>(ditherBox->currentData().toInt());
    o.threshold = thresholdSlider->value();
    o.invert = invertBox->isChecked();
    return o;
}

void ImportDialog::rescale() {
    // A large photo takes a moment to decode again; the cursor comes back even if it fails.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    scaled_ = &picture_.scaled(options().fit);
    render();
}

void ImportDialog::render() {
    const ImportOptions chosen = options();
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    if (!scaled_->ok()) {
        // A JPEG is decoded at a size that depends on the fit, and may fail at one size only.
        result_ = ImageStore{};
        report->setText(QString::fromStdString(scaled_->error));
        ok->setEnabled(false);
    } else {
        renderOneBit(*scaled_, chosen, result_);
        source->setText(tr("%1: %2 %3 × %4 Punkte")
                            .arg(QFileInfo(shownName(picture_.name())).fileName(),
                                 QString::fromStdString(scaled_->format))
                            .arg(scaled_->sourceWidth)
                            .arg(scaled_->sourceHeight));
        report->setText(
            withBullets(QString::fromStdString(importReport(*scaled_, chosen)), scaled_->warnings));
        ok->setEnabled(true);
    }
    preview->update();
}

std::optional<ImportOptions> chooseImport(MainWindow& window, Dialogs& dialogs,
                                          PictureImport& picture) {
    QWidget* parent = &window.widget();
    auto failed = [&](const ScaledPicture& scaled) {
        dialogs.error(parent, ImportDialog::tr("Grafik laden"),
                      ImportDialog::tr("Die Datei „%1“ kann nicht als Bild gelesen werden:\n%2")
                          .arg(shownName(picture.name()), QString::fromStdString(scaled.error)));
        return std::nullopt;
    };
    ImportOptions& choices = window.importChoices();
    if (const ScaledPicture& first = picture.scaled(choices.fit); !first.ok()) {
        return failed(first);
    }
    const std::optional<ImportOptions> chosen = dialogs.adjustPicture(parent, picture, choices);
    if (!chosen) {
        return std::nullopt;
    }
    if (const ScaledPicture& scaled = picture.scaled(chosen->fit); !scaled.ok()) {
        return failed(scaled);
    }
    choices = *chosen;
    return chosen;
}

}  // namespace tamrilo
