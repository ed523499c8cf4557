/*
 * Lets the user choose port and serial settings, shows what would be sent, and sends it in a
 * worker thread so that the window stays responsive. The start copies settings and lines out of
 * the widgets; progress and result come back as queued calls in the dialog's own thread. A worker
 * pointer that is not null means a send is running, and it locks the controls, the summary and a
 * second start. Cancelling sets a shared flag. The command behind the menu entry keeps one dialog
 * at a time, remembers its choices and asks before the window closes during a send.
 */
#include "app/SendDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/ScreenPlace.h"
#include "app/ScrollToFit.h"
#include "app/WindowEvents.h"
#include "serial/SerialDevices.h"

namespace tamrilo {

namespace {

// Each entry carries its number as data, which settings() reads back, so the text shown is never
// parsed.
template <std::size_t N>
QComboBox* numberBox(QWidget* parent, const int (&values)[N], int current) {
    auto* box = new QComboBox(parent);
    for (int v : values) {
        box->addItem(QString::number(v), v);
    }
    // findData() gives -1 for a value the table does not have; the first entry is chosen then.
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

// The enum value is stored as an int so that findData() can compare it; settings() casts it back.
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

// The length is passed along because a string view need not end with a zero byte.
QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The widgets are built and filled first, then connected, and measured last, because fitToScreen()
// needs the texts and the layouts in place. Until setMachine() is called the title names the
// PC-E500.
SendDialog::SendDialog(MainWindow& window, const SendSettings& settings, const QString& device,
                       QWidget* parent)
    : QDialog(parent), window_(window) {
    setObjectName(QStringLiteral("SendDialog"));
    setWindowTitle(tr("An den PC-E500 senden"));

    port = new QComboBox(this);
    port->setObjectName(QStringLiteral("port"));
    port->setEditable(true);  // any other path, such as a symbolic link to the adapter
    for (const std::string& found : serialDevices()) {
        port->addItem(QString::fromStdString(found));
    }
    port->lineEdit()->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    // The device goes in as edit text, so it need not be among the ports found now, as with an
    // adapter that is unplugged.
    if (!device.isEmpty()) {
        port->setEditText(device);
    }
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
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setAccessibleName(tr("Fortschritt"));
    // A range of 0 to 0 would make Qt show a busy bar, so the end is at least 1 even with nothing
    // to send.
    progress->setRange(0, 1);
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
    // All but the buttons scrolls on a screen too small for it; the buttons stay in view.
    content_ = new QWidget(this);
    form_ = form;
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(machineLines);
    layout->addWidget(summary);
    layout->addWidget(progress);
    layout->addWidget(status);
    // The content follows the width of the scroll area, which lets the long labels wrap instead of
    // running out of view.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(content_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(scroll_);
    outer->addWidget(buttons);
    buttons_ = buttons;

    showMachineLines();
    showOutgoing();
    // The port is not in this list: the lines to enter on the machine depend on the serial
    // settings, not on the device.
    for (QComboBox* box : {baud, parity, dataBits, stopBits, flow}) {
        connect(box, &QComboBox::currentIndexChanged, this, &SendDialog::showMachineLines);
    }
    // Whatever changes what copying would take: a load, undo and redo, a switch, marking,
    // typing.
    QPlainTextEdit& text = window_.textArea();
    connect(&window_.events(), &WindowEvents::outgoingChanged, this,
            &SendDialog::showOutgoingLater);
    connect(&text, &QPlainTextEdit::selectionChanged, this, &SendDialog::showOutgoingLater);
    connect(text.document(), &QTextDocument::contentsChanged, this, &SendDialog::showOutgoingLater);
    connect(sendButton, &QPushButton::clicked, this, &SendDialog::start);
    connect(closeButton, &QPushButton::clicked, this, &SendDialog::reject);
    // Two objects are watched: the content for layout changes, the dialog itself for being shown,
    // framed, moved or resized.
    content_->installEventFilter(this);
    installEventFilter(this);
    fitToScreen();
    keepOnScreen(*this);
}

// The filter only observes; the events still reach their receivers through the base class.
bool SendDialog::eventFilter(QObject* watched, QEvent* event) {
    // The content grows with a longer summary; the frame is known once the dialog is framed.
    if ((watched == content_ && event->type() == QEvent::LayoutRequest) ||
        (watched == this && (event->type() == QEvent::Show || event->type() == QEvent::Move ||
                             event->type() == QEvent::Expose || event->type() == QEvent::Resize))) {
        fitToScreen();
    }
    return QDialog::eventFilter(watched, event);
}

// Gives the scrolling part a fixed size: what its content needs, or what the screen leaves after
// the frame, the margins and the buttons. The dialog's own layout then follows that size.
void SendDialog::fitToScreen() {
    const QScreen* screen = this->screen();
    // Setting the size below can bring on further events for the filter; the flag keeps them from
    // starting a fit within a fit.
    if (screen == nullptr || fitting_) {
        return;
    }
    fitting_ = true;
    const QSize frame = dialogFrame(*this);
    const QMargins m = layout()->contentsMargins();
    // An estimate from the layout, needed before the first showing. Margins of 10, a spacing of 6
    // and buttons 30 high give 20 x 56.
    QSize around(m.left() + m.right(),
                 m.top() + m.bottom() + layout()->spacing() + buttons_->sizeHint().height());
    if (isVisible()) {
        // Once laid out, what lies around the scrolling part is known to the pixel.
        around = around.expandedTo(size() - scroll_->size());
    }
    // As wide as the settings need; the texts below wrap within that.
    const int width = std::max({form_->sizeHint().width(), machineLines->sizeHint().width(),
                                buttons_->sizeHint().width()});
    // The width is settled first, since the height of wrapped text depends on it.
    const QSize content(width, content_->heightForWidth(width));
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // At a scale factor Qt gives the frame in whole scaled pixels, which may be one short of
    // the window manager's: one pixel more at each side.
    const QSize slack(2, 2);
    // An available area of 1280 x 720, a frame of 2 x 30, 20 x 56 around the scrolling part and
    // the slack leave a room of 1256 x 632.
    const ScrollFit fit =
        scrollFit(content, screen->availableGeometry().size() - frame - around - slack, bar);
    scroll_->setFixedSize(fit.size);
    fitting_ = false;
}

// The flag is set before waiting, so that the wait need not last for the whole transfer. The
// dialog still exists while the thread posts its last calls to it.
SendDialog::~SendDialog() {
    if (worker_ != nullptr) {
        cancel_->store(true);
        worker_->wait();
    }
}

// Ends a send and blocks until the thread is through, for a caller about to close the window. It
// sets no status text and emits no sendEnded.
void SendDialog::stop() {
    if (worker_ == nullptr) {
        return;
    }
    cancel_->store(true);
    worker_->wait();
    // The thread's last word is still queued; the dialog may not live to take it.
    delete worker_;
    // A result still in the queue finds the null pointer in ended() and is dropped.
    worker_ = nullptr;
    setControlsEnabled(true);
}

// Reads the window afresh at each call, so the lines fit the marking and text of that moment.
OutgoingLines SendDialog::toSend() const {
    const Outgoing out = window_.outgoing();
    return outgoingLines(out.text.toStdString(), out.firstNumber);
}

// Any number of changes before the next turn of the event loop lead to a single update.
void SendDialog::showOutgoingLater() {
    // A load changes the text and the window's lines one after the other, and undo brings
    // them back in either order: shown once both are through.
    if (showPending_) {
        return;
    }
    showPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so that a change arriving during it can ask for another
            // one.
            showPending_ = false;
            showOutgoing();
        },
        Qt::QueuedConnection);
}

void SendDialog::showOutgoing() {
    // While sending, the progress range belongs to the lines under way and must not follow edits
    // in the text; ended() catches up afterwards.
    if (worker_ != nullptr) {
        return;
    }
    const Outgoing out = window_.outgoing();
    const OutgoingLines lines = outgoingLines(out.text.toStdString(), out.firstNumber);
    QStringList text;
    // A refusal without lines does not count as nothing to send: its reason is shown further down.
    if (lines.lines.empty() && !lines.refusal) {
        text << tr("Es gibt nichts zu senden: erst eine Grafik laden oder Zeilen markieren.");
    } else {
        const QString count =
            lines.lines.size() == 1 ? tr("1 Zeile") : tr("%1 Zeilen").arg(lines.lines.size());
        text << tr("Gesendet wird: %1 – %2, %3 Bytes")
                    .arg(out.source, count)
                    .arg(static_cast<qulonglong>(lines.bytes));
    }
    for (const std::string& notice : lines.leftOut) {
        text << QString::fromStdString(notice);
    }
    if (lines.refusal) {
        text << QString::fromStdString(*lines.refusal);
    }
    summary->setText(text.join(QLatin1Char('\n')));
    // Kept at 1 or more for an empty text, as at the start. start() sets the range again from the
    // lines it really sends.
    progress->setRange(0, std::max<int>(1, static_cast<int>(lines.lines.size())));
}

// Relies on the data that numberBox() and wordBox() put into the entries; the casts are the
// reverse of the one made there.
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

// Keeps a pointer, which a running send uses too, so the machine must outlive both the dialog and
// its worker. The serial settings already chosen in the boxes are left as they are.
void SendDialog::setMachine(const Machine& machine) {
    machine_ = &machine;
    setWindowTitle(tr("An den %1 senden").arg(fromStd(machine.name)));
    showMachineLines();
}

void SendDialog::showMachineLines() {
    // A machine without an open line gets its receiving steps as text. The others are shown two
    // lines to type, the first of them built from the settings in the boxes.
    if (!machine_->openLine) {
        machineLines->setText(tr("Auf dem %1 %2")
                                  .arg(fromStd(machine_->name), QString::fromStdString(receiveSteps(
                                                                    *machine_, settings()))));
        return;
    }
    machineLines->setText(
        tr("Auf dem PC-E500 im RUN-Modus zuerst eingeben:\n    %1\n    %2")
            .arg(QString::fromStdString(machineOpenLine(settings())), fromStd(kMachineLoadLine)));
}

// The close button stays enabled during a send, because it is then the way to cancel.
void SendDialog::setControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{port, baud, parity, dataBits, stopBits, flow,
                                                      sendButton}) {
        w->setEnabled(enabled);
    }
    closeButton->setText(enabled ? tr("Schließen") : tr("Abbrechen"));
}

// The checks run from cheap to costly and each leaves the dialog usable. From the locking of the
// controls on, ended() or stop() has to unlock them again.
void SendDialog::start() {
    if (worker_ != nullptr) {
        return;
    }
    if (device().isEmpty()) {
        status->setText(tr("Bitte eine Schnittstelle wählen oder ihren Pfad eingeben."));
        return;
    }
    // What the window would copy now, whatever the dialog showed before.
    showOutgoing();
    // Read again here and then copied, so that later edits in the window do not reach the lines
    // being sent.
    const OutgoingLines outgoing = toSend();
    if (outgoing.refusal) {
        status->setText(QString::fromStdString(*outgoing.refusal));
        return;
    }
    if (outgoing.lines.empty()) {
        status->setText(
            tr("Es gibt nichts zu senden: erst eine Grafik laden oder Zeilen markieren."));
        return;
    }
    // Everything the worker needs is copied now, because widgets may be read only in the GUI
    // thread.
    const std::string path = device().toStdString();
    const SendSettings chosen = settings();
    const std::vector<std::string> lines = outgoing.lines;
    progress->setRange(0, static_cast<int>(lines.size()));
    // A new flag for each send: one left set by an earlier cancel would end this send at once.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    progress->setValue(0);
    status->setText(tr("Wird gesendet …"));
    setControlsEnabled(false);

    SendControl control;
    // Only a plain pointer; the copy of the shared pointer that the thread's function holds keeps
    // the flag in existence.
    control.cancel = cancel_.get();
    control.machine = machine_;
    QPointer<SendDialog> self(this);
    // Runs wherever sendLines() calls it, so it does not touch the bar itself but queues the
    // change for the GUI thread.
    control.progress = [self](std::size_t sent, std::size_t) {
        QMetaObject::invokeMethod(
            self, [self, sent] { self->progress->setValue(static_cast<int>(sent)); },
            Qt::QueuedConnection);
    };
    // The flag lives as long as the thread needs it, whatever happens to the dialog.
    auto flag = cancel_;
    // All captures are copies; the function reads no member of the dialog.
    worker_ = QThread::create([self, path, chosen, lines, control, flag] {
        const SendResult result = sendLines(path, chosen, lines, control);
        QMetaObject::invokeMethod(
            self, [self, result] { self->ended(result); }, Qt::QueuedConnection);
    });
    worker_->start();
}

// Runs in the GUI thread, queued by the worker as its last step. The worker is cleared before the
// texts are set, since showOutgoing() does nothing while there is one.
void SendDialog::ended(const SendResult& result) {
    if (worker_ == nullptr) {
        return;  // stopped before
    }
    // The call can arrive while the thread is still finishing, and a QThread must not be deleted
    // while it runs.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    setControlsEnabled(true);
    // The result has the final count, also where a send ended early.
    progress->setValue(static_cast<int>(result.linesSent));
    switch (result.outcome) {
        case SendOutcome::Sent:
            status->setText(result.lineCount == 1
                                ? tr("1 Zeile gesendet.")
                                : tr("%1 Zeilen gesendet.").arg(result.lineCount));
            break;
        case SendOutcome::Cancelled:
            status->setText(tr("Abgebrochen nach %1 von %2 Zeilen; auf dem %3 BREAK drücken.")
                                .arg(result.linesSent)
                                .arg(result.lineCount)
                                .arg(fromStd(machine_->name)));
            break;
        case SendOutcome::Failed:
            // A failed outcome must carry its failure text, which is read here without a test.
            status->setText(QString::fromStdString(result.failure->text));
            break;
    }
    showOutgoing();
    // Comes last, so that listeners find the dialog idle and the controls unlocked.
    emit sendEnded(result);
}

void SendDialog::reject() {
    // While sending, "Abbrechen" and Esc stop the transfer; the dialog stays to say so.
    if (worker_ != nullptr) {
        // Does not wait: the thread ends in its own time, and ended() then reports how far it got.
        cancel_->store(true);
        return;
    }
    QDialog::reject();
}

// The command belongs to the window and also filters its events, to catch a close during a send.
// The action is added to the window so that its shortcut works there without a menu being open.
SendCommand::SendCommand(MainWindow& window, Dialogs& dialogs)
    : QObject(&window.widget()),
      window_(window),
      dialogs_(dialogs),
      action_(new QAction(tr("An den PC-E500 senden …"), this)),
      form_(&window.widget()) {
    action_->setObjectName(QStringLiteral("Senden"));
    action_->setShortcut(key());
    action_->setShortcutContext(Qt::WindowShortcut);
    window.widget().addAction(action_);
    window.widget().installEventFilter(this);
    connect(action_, &QAction::triggered, this, &SendCommand::run);
}

void SendCommand::run() {
    // A second call brings the open dialog to the front, so two sends cannot compete for the port
    // through this command.
    if (dialog_ != nullptr) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    // Text made of blanks and line ends alone counts as nothing to send.
    if (window_.outgoingText().trimmed().isEmpty()) {
        dialogs_.information(&window_.widget(), tr("An den PC-E500 senden"),
                             tr("Es gibt noch nichts zu senden: erst eine Grafik laden "
                                "oder Zeilen markieren."));
        return;
    }
    const Machine& machine = machineOf(window_.outputForm().machine);
    // The machine's own serial settings serve until a dialog has been closed once; after that the
    // user's last choice wins, even for another machine.
    dialog_ = new SendDialog(window_, settingsChosen_ ? settings_ : machine.serial, device_,
                             &window_.widget());
    dialog_->setMachine(machine);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    // The choices are read before the pointer is cleared, while the dialog still exists. A cleared
    // pointer is what lets run() open a new one.
    connect(dialog_, &QDialog::finished, this, [this] {
        keepChoices();
        settingsChosen_ = true;
        dialog_ = nullptr;
    });
    // The port typed for a send is kept even if the window closes before the dialog does.
    connect(dialog_, &SendDialog::sendEnded, this, &SendCommand::keepChoices);
    dialog_->show();
}

// Called after each send that ends and when the dialog finishes; without a dialog the kept values
// stay.
void SendCommand::keepChoices() {
    if (dialog_ != nullptr) {
        settings_ = dialog_->settings();
        device_ = dialog_->device();
    }
}

// Steps in only when the main window is closing and a send is running; other events pass
// untouched.
bool SendCommand::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the widget kept: the window may be on its way out, past its MainWindow.
    if (watched != form_ || event->type() != QEvent::Close || dialog_ == nullptr ||
        !dialog_->sending()) {
        return false;
    }
    // Ctrl+Q, the frame's close button, the system menu: a send cut off midway leaves the
    // machine waiting for the rest.
    if (!dialogs_.question(form_, tr("An den PC-E500 senden"),
                           tr("Es wird gerade gesendet. Abbrechen und beenden?"))) {
        // Ignoring the event keeps the window open, and returning true keeps the window from
        // handling it after all.
        event->ignore();
        return true;
    }
    // Tested again because the dialog may have finished while the question was open.
    if (dialog_ != nullptr) {
        // Returns only once the thread has ended, so the close goes on with no send running.
        dialog_->stop();
    }
    return false;
}

}  // namespace tamrilo
