#include "app/SendDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "serial/SerialDevices.h"

namespace tamrilo {

namespace {

template <std::size_t N>
QComboBox* numberBox(QWidget* parent, const int (&values)[N], int current) {
    auto* box = new QComboBox(parent);
    for (int v : values) {
        box->addItem(QString::number(v), v);
    }
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

template <typename Value, std::size_t N>
QComboBox* wordBox(QWidget* parent, const SettingWord<Value> (&table)[N], Value current) {
    auto* box = new QComboBox(parent);
    for (const SettingWord<Value>& w : table) {
        box->addItem(QString::fromUtf8(w.label.data(), static_cast<qsizetype>(w.label.size())),
                     static_cast<int>(w.value));
    }
    box->setCurrentIndex(std::max(0, box->findData(static_cast<int>(current))));
    return box;
}

QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SendDialog::SendDialog(const QStringList& lines, const SendSettings& settings, QWidget* parent)
    : QDialog(parent), lines_(lines) {
    setObjectName(QStringLiteral("SendDialog"));
    setWindowTitle(tr("An den PC-E500 senden"));

    port = new QComboBox(this);
    port->setObjectName(QStringLiteral("port"));
    port->setEditable(true);  // any other path, such as a symbolic link to the adapter
    for (const std::string& device : serialDevices()) {
        port->addItem(QString::fromStdString(device));
    }
    port->lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    baud = numberBox(this, kBauds, settings.baud);
    baud->setObjectName(QStringLiteral("baud"));
    parity = wordBox(this, kParities, settings.parity);
    parity->setObjectName(QStringLiteral("parity"));
    dataBits = numberBox(this, kDataBits, settings.dataBits);
    dataBits->setObjectName(QStringLiteral("dataBits"));
    stopBits = numberBox(this, kStopBits, settings.stopBits);
    stopBits->setObjectName(QStringLiteral("stopBits"));
    flow = wordBox(this, kFlows, settings.flow);
    flow->setObjectName(QStringLiteral("flow"));

    machineLines = new QLabel(this);
    machineLines->setObjectName(QStringLiteral("machineLines"));
    machineLines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setRange(0, static_cast<int>(lines_.size()));
    progress->setValue(0);
    progress->setFormat(tr("%v von %m Zeilen"));
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    sendButton = buttons->addButton(tr("&Senden"), QDialogButtonBox::AcceptRole);
    sendButton->setObjectName(QStringLiteral("sendButton"));
    closeButton = buttons->addButton(tr("Schließen"), QDialogButtonBox::RejectRole);
    closeButton->setObjectName(QStringLiteral("closeButton"));

    auto* form = new QFormLayout;
    form->addRow(tr("Sc&hnittstelle:"), port);
    form->addRow(tr("&Geschwindigkeit (Baud):"), baud);
    form->addRow(tr("&Parität:"), parity);
    form->addRow(tr("&Datenbits:"), dataBits);
    form->addRow(tr("S&toppbits:"), stopBits);
    form->addRow(tr("&Flusssteuerung:"), flow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(machineLines);
    layout->addWidget(progress);
    layout->addWidget(status);
    layout->addWidget(buttons);

    showMachineLines();
    for (QComboBox* box : {baud, parity, dataBits, stopBits, flow}) {
        connect(box, &QComboBox::currentIndexChanged, this, &SendDialog::showMachineLines);
    }
    connect(sendButton, &QPushButton::clicked, this, &SendDialog::start);
    connect(closeButton, &QPushButton::clicked, this, &SendDialog::reject);
}

SendDialog::~SendDialog() {
    if (worker_ != nullptr) {
        cancel_->store(true);
        worker_->wait();
    }
}

SendSettings SendDialog::settings() const {
    SendSettings s;
    s.baud = baud->currentData().toInt();
    s.parity = static_cast<Parity>(parity->currentData().toInt());
    s.dataBits = dataBits->currentData().toInt();
    s.stopBits = stopBits->currentData().toInt();
    s.flow = static_cast<FlowControl>(flow->currentData().toInt());
    return s;
}

QString SendDialog::device() const {
    return port->currentText().trimmed();
}

void SendDialog::showMachineLines() {
    machineLines->setText(
        tr("Auf dem PC-E500 im RUN-Modus zuerst eingeben:\n    %1\n    %2")
            .arg(QString::fromStdString(machineOpenLine(settings())), fromStd(kMachineLoadLine)));
}

void SendDialog::setControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{port, baud, parity, dataBits, stopBits, flow,
                                                      sendButton}) {
        w->setEnabled(enabled);
    }
    closeButton->setText(enabled ? tr("Schließen") : tr("Abbrechen"));
}

void SendDialog::start() {
    if (worker_ != nullptr) {
        return;
    }
    if (device().isEmpty()) {
        status->setText(tr("Bitte eine Schnittstelle wählen oder ihren Pfad eingeben."));
        return;
    }
    const std::string path = device().toStdString();
    const SendSettings chosen = settings();
    std::vector<std::string> lines;
    for (const QString& line : lines_) {
        lines.push_back(line.toStdString());
    }
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    progress->setValue(0);
    status->setText(tr("Wird gesendet …"));
    setControlsEnabled(false);

    SendControl control;
    control.cancel = cancel_.get();
    QPointer<SendDialog> self(this);
    control.progress = [self](std::size_t sent, std::size_t) {
        QMetaObject::invokeMethod(
            self, [self, sent] { self->progress->setValue(static_cast<int>(sent)); },
            Qt::QueuedConnection);
    };
    // The flag lives as long as the thread needs it, whatever happens to the dialog.
    auto flag = cancel_;
    worker_ = QThread::create([self, path, chosen, lines, control, flag] {
        const SendResult result = sendLines(path, chosen, lines, control);
        QMetaObject::invokeMethod(
            self, [self, result] { self->ended(result); }, Qt::QueuedConnection);
    });
    worker_->start();
}

void SendDialog::ended(const SendResult& result) {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    setControlsEnabled(true);
    progress->setValue(static_cast<int>(result.linesSent));
    switch (result.outcome) {
        case SendOutcome::Sent:
            status->setText(result.lineCount == 1
                                ? tr("1 Zeile gesendet.")
                                : tr("%1 Zeilen gesendet.").arg(result.lineCount));
            break;
        case SendOutcome::Cancelled:
            status->setText(tr("Abgebrochen nach %1 von %2 Zeilen; auf dem PC-E500 BREAK drücken.")
                                .arg(result.linesSent)
                                .arg(result.lineCount));
            break;
        case SendOutcome::Failed:
            status->setText(QString::fromStdString(result.failure->text));
            break;
    }
    emit sendEnded(result);
}

void SendDialog::reject() {
    // While sending, "Abbrechen" and Esc stop the transfer; the dialog stays to say so.
    if (worker_ != nullptr) {
        cancel_->store(true);
        return;
    }
    QDialog::reject();
}

SendCommand::SendCommand(MainWindow& window, Dialogs& dialogs)
    : QObject(&window.widget()),
      window_(window),
      dialogs_(dialogs),
      action_(new QAction(tr("An den PC-E500 senden …"), this)) {
    action_->setObjectName(QStringLiteral("Senden"));
    action_->setShortcut(key());
    action_->setShortcutContext(Qt::WindowShortcut);
    window.widget().addAction(action_);
    connect(action_, &QAction::triggered, this, &SendCommand::run);
}

void SendCommand::run() {
    if (dialog_ != nullptr) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    QStringList lines;
    for (QString line : window_.outgoingText().split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (!line.trimmed().isEmpty()) {
            lines << line;
        }
    }
    if (lines.isEmpty()) {
        dialogs_.information(&window_.widget(), tr("An den PC-E500 senden"),
                             tr("Es gibt noch nichts zu senden: erst eine Grafik laden "
                                "oder Zeilen markieren."));
        return;
    }
    dialog_ = new SendDialog(lines, settings_, &window_.widget());
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QDialog::finished, this, [this] {
        settings_ = dialog_->settings();
        dialog_ = nullptr;
    });
    dialog_->show();
}

}  // namespace tamrilo
