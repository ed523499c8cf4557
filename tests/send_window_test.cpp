// The window's send dialog against a pseudo-terminal that plays the pocket computer: it sends
// what the window would copy when "Senden" is pressed (the last load's lines or the marked
// ones) while the window keeps running, shows which, asks before the window closes on a send,
// keeps the port, and says why when the port cannot be opened or a line cannot be sent.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <atomic>
#include <string>
#include <thread>

#include "FakeDialogs.h"
#include "PseudoTerminal.h"
#include "WaitForLoads.h"
#include "app/SendDialog.h"
#include "app/Unit1.h"

namespace tamrilo {
namespace {

using test::FakeDialogs;

SendDialog* openSendDialog(TForm1& form) {
    auto* action = form.findChild<QAction*>(QStringLiteral("Senden"));
    EXPECT_NE(action, nullptr);
    action->trigger();
    return form.findChild<SendDialog*>(QStringLiteral("SendDialog"));
}

void markLines(TForm1& form, int first, int count) {
    QTextCursor mark(form.Memo1->document()->findBlockByNumber(first));
    mark.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count);
    form.Memo1->setTextCursor(mark);
}

// Everything the machine receives until the end byte, or what came within the wait.
std::string receiveAll(test::PseudoTerminal& pty) {
    std::string got;
    while (const auto byte = pty.receive(std::chrono::milliseconds(3000))) {
        got += static_cast<char>(*byte);
        if (*byte == test::kEndOfFile) {
            break;
        }
    }
    return got;
}

TEST(SendWindow, SendsTheLastLoadsLinesOrTheMarkedOnes) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.loadFile(QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx"));
    ASSERT_TRUE(test::waitForLoads(form));
    std::vector<std::string> lines;
    for (const QString& line : form.LastLines) {
        lines.push_back(line.toStdString());
    }

    struct Case {
        const char* what;
        bool markFirstTwo;
    };
    for (const Case c : {Case{"last load", false}, Case{"marked lines", true}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> expected = lines;
        if (c.markFirstTwo) {
            QTextCursor mark(form.Memo1->document());
            mark.movePosition(QTextCursor::NextBlock);  // past the report line
            mark.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
            form.Memo1->setTextCursor(mark);
            expected.resize(2);
        }
        test::PseudoTerminal pty;
        SendDialog* dialog = openSendDialog(form);
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(dialog->machineLines->text().indexOf(QStringLiteral("LOAD \"COM:\"")), -1);
        dialog->port->setEditText(QString::fromStdString(pty.name()));
        dialog->baud->setCurrentIndex(dialog->baud->findData(9600));
        std::string got;
        std::thread machine([&] { got = receiveAll(pty); });
        dialog->sendButton->click();
        EXPECT_TRUE(dialog->sending());
        // The window's event loop goes on while the machine takes the bytes.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->sending(), 15000);
        machine.join();
        EXPECT_EQ(got, test::machineBytes(expected));
        EXPECT_EQ(dialog->progress->value(), static_cast<int>(expected.size()));
        EXPECT_NE(dialog->status->text().indexOf(QStringLiteral("gesendet")), -1);
        dialog->closeButton->click();
        QTRY_VERIFY(form.findChild<SendDialog*>(QStringLiteral("SendDialog")) == nullptr);
    }
}

std::vector<std::string> lastLines(const TForm1& form) {
    std::vector<std::string> lines;
    for (const QString& line : form.LastLines) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

std::size_t cableBytes(const std::vector<std::string>& lines) {
    return test::machineBytes(lines).size();
}

// A machine that takes the first bytes and then holds the transfer with XOFF until it is
// told to go on; it takes everything after that.
struct HeldMachine {
    test::PseudoTerminal pty;
    std::atomic<bool> held{false};
    std::atomic<bool> goOn{false};
    std::string got;
    std::thread thread;

    void start() {
        thread = std::thread([this] {
            if (const auto first = pty.receive(std::chrono::milliseconds(5000))) {
                got += static_cast<char>(*first);
            }
            pty.send(test::kXoff);
            held = true;
            while (!goOn) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            pty.send(test::kXon);
            got += receiveAll(pty);
        });
    }
    void finish() {
        goOn = true;
        if (thread.joinable()) {
            thread.join();
        }
    }
    ~HeldMachine() { finish(); }
};

void sendWithXonXoff(SendDialog& dialog, const std::string& port) {
    dialog.port->setEditText(QString::fromStdString(port));
    dialog.baud->setCurrentIndex(dialog.baud->findData(9600));
    dialog.flow->setCurrentIndex(dialog.flow->findData(static_cast<int>(FlowControl::XonXoff)));
    dialog.sendButton->click();
}

TEST(SendWindow, TheDialogFollowsTheWindowButASendInProgressKeepsItsLines) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.loadFile(QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx"));
    ASSERT_TRUE(test::waitForLoads(form));
    const std::vector<std::string> first = lastLines(form);
    SendDialog* dialog = openSendDialog(form);
    ASSERT_NE(dialog, nullptr);
    const auto says = [&](const std::string& name, const std::vector<std::string>& lines) {
        QTest::qWait(20);  // the dialog catches up from the event loop
        const QString expected = QStringLiteral("Gesendet wird: „%1“ – %2 Zeilen, %3 Bytes")
                                     .arg(QString::fromStdString(name))
                                     .arg(lines.size())
                                     .arg(cableBytes(lines));
        EXPECT_TRUE(dialog->summary->text().startsWith(expected))
            << dialog->summary->text().toStdString() << "\nstatt " << expected.toStdString();
    };
    says("tamrilo.pcx", first);

    // Another load, the switch, undo: the dialog says what "Senden" would send now.
    form.loadFile(QStringLiteral(TAMRILO_EXAMPLES "/frame.pcx"));
    ASSERT_TRUE(test::waitForLoads(form));
    const std::vector<std::string> second = lastLines(form);
    ASSERT_NE(second, first);
    says("frame.pcx", second);
    form.AlleSpalten->action()->trigger();
    says("frame.pcx", lastLines(form));
    EXPECT_EQ(lastLines(form).size(), 40u);
    form.Memo1->undo();
    says("frame.pcx", second);
    markLines(form, 1, 2);
    QTest::qWait(20);
    EXPECT_TRUE(dialog->summary->text().startsWith(
        QStringLiteral("Gesendet wird: markierte Zeilen 2 bis 3 – 2 Zeilen, 123 Bytes")))
        << dialog->summary->text().toStdString();
    form.Memo1->moveCursor(QTextCursor::End);

    // What goes out is what the window hands out when "Senden" is pressed: the second
    // picture's lines, and a load during the send changes nothing of it.
    HeldMachine machine;
    machine.start();
    sendWithXonXoff(*dialog, machine.pty.name());
    ASSERT_TRUE(dialog->sending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.held.load(); }, 5000));
    const QString during = dialog->summary->text();
    form.loadFile(QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx"));
    ASSERT_TRUE(test::waitForLoads(form));
    QTest::qWait(20);
    EXPECT_EQ(dialog->summary->text(), during);
    machine.finish();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->sending(), 15000);
    EXPECT_EQ(machine.got, test::machineBytes(second));
    // Once it has ended, the dialog shows what would go now.
    says("tamrilo.pcx", first);
}

TEST(SendWindow, ClosingDuringASendAsksFirst) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.loadFile(QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx"));
    ASSERT_TRUE(test::waitForLoads(form));
    SendDialog* dialog = openSendDialog(form);
    ASSERT_NE(dialog, nullptr);
    HeldMachine machine;
    machine.start();
    sendWithXonXoff(*dialog, machine.pty.name());
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.held.load(); }, 5000));

    // "Nein" keeps the window and the send. (Ctrl+Q, the frame's button and the system menu
    // all close the window so.)
    dialogs.answers.push_back(false);
    EXPECT_FALSE(form.close());
    ASSERT_EQ(dialogs.count("question"), 1);
    EXPECT_EQ(dialogs.calls.back().text,
              QStringLiteral("Es wird gerade gesendet. Abbrechen und beenden?"));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(dialog->sending());

    // "Ja" stops the send and closes.
    dialogs.answers.push_back(true);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(dialogs.count("question"), 2);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(dialog->sending());
    machine.finish();
    EXPECT_LT(machine.got.size(), test::machineBytes(lastLines(form)).size());
}

TEST(SendWindow, ThePortIsKeptAndWhatTheMachineCannotTakeIsNotSent) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.loadFile(QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx"));
    ASSERT_TRUE(test::waitForLoads(form));
    test::PseudoTerminal pty;
    SendDialog* dialog = openSendDialog(form);
    ASSERT_NE(dialog, nullptr);
    dialog->port->setEditText(QString::fromStdString(pty.name()));
    dialog->closeButton->click();
    QTRY_VERIFY(form.findChild<SendDialog*>(QStringLiteral("SendDialog")) == nullptr);
    dialog = openSendDialog(form);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->device().toStdString(), pty.name());

    // The report line marked with the lines is left out, and the dialog says so.
    markLines(form, 0, 3);
    QTest::qWait(20);
    EXPECT_TRUE(dialog->summary->text().contains(
        QStringLiteral("Zeile 1 („v5 Byte/Z.30“) ist keine BASIC-Zeile und wird nicht gesendet.")))
        << dialog->summary->text().toStdString();
    std::string got;
    std::thread machine([&] { got = receiveAll(pty); });
    dialog->sendButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->sending(), 15000);
    machine.join();
    const std::vector<std::string> all = lastLines(form);
    EXPECT_EQ(got, test::machineBytes({all[0], all[1]}));

    // A line with a character the machine cannot take: nothing goes out, the line is named.
    QTextCursor edit(form.Memo1->document()->findBlockByNumber(2));
    edit.movePosition(QTextCursor::EndOfBlock);
    edit.insertText(QStringLiteral("Ä"));
    markLines(form, 1, 2);
    dialog->sendButton->click();
    EXPECT_FALSE(dialog->sending());
    EXPECT_TRUE(dialog->status->text().startsWith(QStringLiteral("Zeile 3 („11 GPRINT ")))
        << dialog->status->text().toStdString();
    EXPECT_TRUE(dialog->status->text().contains(QStringLiteral("enthält „Ä“")));
    EXPECT_FALSE(pty.receive(std::chrono::milliseconds(200)));
}

TEST(SendWindow, APortThatCannotBeOpenedSaysWhy) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.loadFile(QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx"));
    ASSERT_TRUE(test::waitForLoads(form));
    SendDialog* dialog = openSendDialog(form);
    ASSERT_NE(dialog, nullptr);
    dialog->port->setEditText(QStringLiteral("/dev/gibt-es-nicht"));
    dialog->sendButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->sending(), 15000);
    EXPECT_NE(dialog->status->text().indexOf(QStringLiteral("/dev/gibt-es-nicht")), -1)
        << dialog->status->text().toStdString();
    EXPECT_TRUE(dialog->sendButton->isEnabled());
    delete dialog;
}

TEST(SendWindow, NothingToSendBeforeAnyLoad) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    EXPECT_EQ(openSendDialog(form), nullptr);
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().kind, QStringLiteral("information"));
}

}  // namespace
}  // namespace tamrilo
