// "An den PC-E500 senden …": the lines go over the serial cable instead of being typed. The
// dialog names the port and its settings, the two lines the user types on the machine first,
// and what "Senden" sends: what the window would copy at that moment (the marked lines, or
// the last load's), with its source, lines and bytes, kept up to date while the dialog is
// open. The sending runs on a thread of its own, so that the window stays usable, with its
// progress shown and "Abbrechen" stopping it; what is being sent is not changed under it. On
// a screen too small for it, all but its buttons scrolls.
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

#include "serial/LineSender.h"
#include "serial/Outgoing.h"

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QLayout;
class QPushButton;
class QScrollArea;
class QThread;

namespace tamrilo {

class Dialogs;
class MainWindow;

class SendDialog : public QDialog {
    Q_OBJECT

  public:
    SendDialog(MainWindow& window, const SendSettings& settings, const QString& device,
               QWidget* parent);
    ~SendDialog() override;

    // The settings as chosen, for the next send.
    SendSettings settings() const;
    // The device named in the port field.
    QString device() const;
    bool sending() const { return worker_ != nullptr; }
    // What "Senden" would send now.
    OutgoingLines toSend() const;

    // Starts sending what the window hands out now, with the current settings.
    void start();
    // The machine the lines are for: the title and the steps to do on it.
    void setMachine(const Machine& machine);
    // Stops a send and waits for its thread; the dialog stays.
    void stop();

    QComboBox* port = nullptr;
    QComboBox* baud = nullptr;
    QComboBox* parity = nullptr;
    QComboBox* dataBits = nullptr;
    QComboBox* stopBits = nullptr;
    QComboBox* flow = nullptr;
    QLabel* machineLines = nullptr;  // what to type on the machine first
    QLabel* summary = nullptr;       // what "Senden" sends, lines left out, or why it cannot
    QProgressBar* progress = nullptr;
    QLabel* status = nullptr;  // the outcome, or why it failed
    QPushButton* sendButton = nullptr;
    QPushButton* closeButton = nullptr;

  signals:
    // After a send has ended, whatever its outcome.
    void sendEnded(const tamrilo::SendResult& result);

  protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // On a screen too small for it, all but the buttons scrolls.
    void fitToScreen();
    void showMachineLines();
    // Shows what "Senden" would send, unless a send is running: that one stays shown.
    void showOutgoing();
    void showOutgoingLater();
    void ended(const SendResult& result);
    void setControlsEnabled(bool enabled);

    QStringList lines_;
    const Machine* machine_ = &kPcE500;
    MainWindow& window_;
    QWidget* content_ = nullptr;  // all but the buttons
    QScrollArea* scroll_ = nullptr;
    QLayout* form_ = nullptr;
    QWidget* buttons_ = nullptr;
    bool fitting_ = false;
    bool showPending_ = false;
    QThread* worker_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

// The entry in the text area's context menu and its key; sends the marked lines or the last
// load's. The settings and the port chosen last stay for the run. Closing the window during a
// send asks first.
class SendCommand : public QObject {
  public:
    static QKeySequence key() { return QKeySequence(Qt::CTRL | Qt::Key_T); }

    SendCommand(MainWindow& window, Dialogs& dialogs);

    QAction* action() const { return action_; }
    // The open dialog, if any.
    SendDialog* dialog() const { return dialog_; }

    void run();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void keepChoices();

    MainWindow& window_;
    Dialogs& dialogs_;
    QAction* action_;
    QWidget* form_;  // the window as a widget
    QPointer<SendDialog> dialog_;
    SendSettings settings_;
    bool settingsChosen_ = false;  // else each machine's own
    QString device_;
};

}  // namespace tamrilo
