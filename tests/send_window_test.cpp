// The window's send dialog against a pseudo-terminal that plays the pocket computer: it sends
// the last load's lines (or the marked ones) while the window keeps running, and says why
// when the port cannot be opened.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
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
