// "An den PC-E500 senden …": the lines go over the serial cable instead of being typed. The
// dialog names the port and its settings and the two lines the user types on the machine
// first; the sending runs on a thread of its own, so that the window stays usable, with its
// progress shown and "Abbrechen" stopping it.
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <memory>

#include "serial/LineSender.h"

class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

namespace tamrilo {

class Dialogs;
class MainWindow;

class SendDialog : public QDialog {
    Q_OBJECT

  public:
    SendDialog(const QStringList& lines, const SendSettings& settings, QWidget* parent);
    ~SendDialog() override;

    // The settings as chosen, for the next send.
    SendSettings settings() const;
    // The device named in the port field.
    QString device() const;
    bool sending() const { return worker_ != nullptr; }

    // Starts sending with the current settings.
    void start();
    // The machine the lines are for: the title and the steps to do on it.
    void setMachine(const Machine& machine);

    QComboBox* port = nullptr;
    QComboBox* baud = nullptr;
    QComboBox* parity = nullptr;
    QComboBox* dataBits = nullptr;
    QComboBox* stopBits = nullptr;
    QComboBox* flow = nullptr;
    QLabel* machineLines = nullptr;  // what to type on the machine first
    QProgressBar* progress = nullptr;
    QLabel* status = nullptr;  // the outcome, or why it failed
    QPushButton* sendButton = nullptr;
    QPushButton* closeButton = nullptr;

  signals:
    // After a send has ended, whatever its outcome.
    void sendEnded(const tamrilo::SendResult& result);

  protected:
    void reject() override;

  private:
    void showMachineLines();
    void ended(const SendResult& result);
    void setControlsEnabled(bool enabled);

    QStringList lines_;
    const Machine* machine_ = &kPcE500;
    QThread* worker_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

// The entry in the text area's context menu and its key; sends the marked lines or the last
// load's. The settings chosen last stay for the run.
class SendCommand : public QObject {
  public:
    static QKeySequence key() { return QKeySequence(Qt::CTRL | Qt::Key_T); }

    SendCommand(MainWindow& window, Dialogs& dialogs);

    QAction* action() const { return action_; }
    // The open dialog, if any.
    SendDialog* dialog() const { return dialog_; }

    void run();

  private:
    MainWindow& window_;
    Dialogs& dialogs_;
    QAction* action_;
    QPointer<SendDialog> dialog_;
    SendSettings settings_;
    bool settingsChosen_ = false;  // else each machine's own
};

}  // namespace tamrilo
