// One history for loads and typing: undo and redo take back a whole load (text, store,
// preview, the lines handed out, the name proposed for saving) whatever has the focus, and
// the form switches act at once as steps of their own.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <cstring>

#include "CoreAsText.h"
#include "E500Sizes.h"
#include "FakeDialogs.h"
#include "PreviewImage.h"
#include "WaitForLoads.h"
#include "app/SaveCommand.h"
#include "app/Unit1.h"
#include "codegen/GPrint.h"

namespace tamrilo {
namespace {

using test::FakeDialogs;

const QString kExample = QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx");
const QString kFrame = QStringLiteral(TAMRILO_EXAMPLES "/frame.pcx");

// Everything a load leaves in the window besides its text.
struct Seen {
    // The members are copies and not references into the form, so a snapshot stays as it was while
    // the form goes on to load and undo.
    QString text;
    std::string file;
    std::vector<std::uint8_t> bytes;
    std::vector<bool> points;
    QImage preview;
    QString outgoing;
    QString proposed;
};

Seen seen(TForm1& form) {
    Seen s;
    s.text = form.Memo1->toPlainText();
    s.file = form.Store.FileName;
    // The store's whole byte array is copied, so bytes left over from another load would show up
    // as a difference too.
    s.bytes.assign(form.Store.B.begin(), form.Store.B.end());
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            s.points.push_back(form.Store.DPunkt[x][y]);
        }
    }
    s.preview = test::shown(form.PaintBox1);
    s.outgoing = form.outgoingText();
    s.proposed = form.Save->proposedPath();
    return s;
}

// Each part has a check of its own that doesn't stop the test, so a failure shows at once which
// parts undo left behind.
void expectSeen(TForm1& form, const Seen& expected) {
    const Seen now = seen(form);
    EXPECT_EQ(now.text, expected.text);
    EXPECT_EQ(now.file, expected.file);
    EXPECT_EQ(now.bytes, expected.bytes);
    EXPECT_EQ(now.points, expected.points);
    EXPECT_EQ(now.preview, expected.preview);
    EXPECT_EQ(now.outgoing, expected.outgoing);
    EXPECT_EQ(now.proposed, expected.proposed);
}

void showActive(TForm1& form) {
    form.show();
    form.activateWindow();
    // Keyboard focus, and with it the key tests, needs an active window. A failing ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

void load(TForm1& form, FakeDialogs& dialogs, const QString& file) {
    // The file has to be queued before the click, since the click opens the faked dialog, which
    // answers with it. The load may finish after the click returns, hence the wait.
    dialogs.files.push_back(file);
    form.Button1->click();
    ASSERT_TRUE(test::waitForLoads(form));
}

TEST(LoadHistory, UndoAndRedoTakeAWholeLoadWhateverHasTheFocus) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    showActive(form);
    const Seen empty = seen(form);
    load(form, dialogs, kFrame);
    const Seen frame = seen(form);
    load(form, dialogs, kExample);
    const Seen example = seen(form);
    // If the two loads looked alike, the steps below would pass even when undo did nothing.
    ASSERT_NE(frame.points, example.points);
    ASSERT_NE(frame.preview, example.preview);
    ASSERT_NE(frame.proposed, example.proposed);

    struct Step {
        const char* what;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const Seen* after;
    };
    const auto ctrl = Qt::ControlModifier;
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The steps build on each other: each starts from the state the one before left, beginning
    // with the second load. Moving or removing a row changes what the following rows must expect.
    const Step steps[] = {
        {"Ctrl+Z on Grafik Laden", form.Button1, Qt::Key_Z, ctrl, &frame},
        {"Ctrl+Z on Kopieren", form.Button3, Qt::Key_Z, ctrl, &empty},
        {"Ctrl+Z with nothing left", form.Button2, Qt::Key_Z, ctrl, &empty},
        {"Ctrl+Shift+Z on Info", form.Button2, Qt::Key_Z, ctrlShift, &frame},
        {"Ctrl+Y on Grafik Laden", form.Button1, Qt::Key_Y, ctrl, &example},
        {"Ctrl+Z in the text", form.Memo1, Qt::Key_Z, ctrl, &frame},
        {"Ctrl+Y in the text", form.Memo1, Qt::Key_Y, ctrl, &example},
        {"Ctrl+Z in the text again", form.Memo1, Qt::Key_Z, ctrl, &frame},
        {"Ctrl+Shift+Z in the text", form.Memo1, Qt::Key_Z, ctrlShift, &example},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.focus->setFocus();
        QTest::keyClick(step.focus, step.key, step.modifiers);
        expectSeen(form, *step.after);
    }

    // "Kopieren" with nothing marked hands out what is loaded and not undone.
    QClipboard* clipboard = QGuiApplication::clipboard();
    form.Button1->setFocus();
    // The last step ended on the example, so this undo goes back to the frame, whose lines the
    // copy must then deliver.
    QTest::keyClick(form.Button1, Qt::Key_Z, ctrl);
    form.Button3->click();
    EXPECT_EQ(clipboard->text(), frame.outgoing);
}

TEST(LoadHistory, UndoAndRedoOfALoadKeepThePlaceWithTheCursorAtItsStart) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    showActive(form);
    // Four loads make the text longer than the view, which the scrolling checks need. Each load
    // adds 17 lines, so there are 68 after the fourth and 51 after it is undone.
    for (const QString& file : {kExample, kFrame, kExample, kFrame}) {
        load(form, dialogs, file);
    }
    QScrollBar* bar = form.Memo1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Block numbers start at 0, so block 51 is the first line of the fourth load.
    const int lastStart = form.Memo1->document()->findBlockByNumber(51).position();
    const auto cursorShown = [&] {
        return form.Memo1->viewport()->rect().contains(form.Memo1->cursorRect());
    };
    // From the top of the text, with the focus on a button or in the text.
    for (QWidget* focus :
         {static_cast<QWidget*>(form.Button1), static_cast<QWidget*>(form.Memo1)}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        // Scrolling to the top moves the cursor's place out of view, so undo has to bring it back
        // by itself.
        bar->setValue(0);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        // Lets pending layout and scroll events run before the positions are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Memo1->document()->blockCount(), 51);
        // One before the start of the fourth load is the end of the third, where the line break
        // that the undo removed had been inserted.
        EXPECT_EQ(form.Memo1->textCursor().position(), lastStart - 1);  // where it began
        EXPECT_TRUE(cursorShown());
        EXPECT_GT(bar->value(), 0);

        // Redo also restores the 68 lines, so the second widget starts from the same state as the
        // first.
        QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Memo1->document()->blockCount(), 68);
        EXPECT_EQ(form.Memo1->textCursor().position(), lastStart);
        EXPECT_TRUE(cursorShown());
    }
}

TEST(LoadHistory, TypingAndLoadingShareOneHistory) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    showActive(form);
    load(form, dialogs, kFrame);
    const Seen frame = seen(form);
    form.Memo1->setFocus();
    // The text is typed at the end, so that the result is simply the old text with the new
    // appended.
    form.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.Memo1, QStringLiteral(" von Hand"));
    const Seen typed = seen(form);
    ASSERT_EQ(typed.text, frame.text + " von Hand");
    load(form, dialogs, kExample);
    const Seen example = seen(form);

    form.Button1->setFocus();
    QTest::keyClick(form.Button1, Qt::Key_Z, Qt::ControlModifier);
    // The first undo removes only the load, and the typed words come back with it. The second then
    // removes the nine typed characters in one step.
    expectSeen(form, typed);
    QTest::keyClick(form.Button1, Qt::Key_Z, Qt::ControlModifier);
    expectSeen(form, frame);
    QTest::keyClick(form.Button1, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(form.Button1, Qt::Key_Y, Qt::ControlModifier);
    expectSeen(form, example);

    // Typing after an undo drops the undone load for good, as it drops undone typing.
    QTest::keyClick(form.Button1, Qt::Key_Z, Qt::ControlModifier);
    form.Memo1->setFocus();
    form.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.Memo1, QStringLiteral("!"));
    // The undo before left the example waiting to be redone, and the one typed character must
    // clear it. The Ctrl+Y that follows then has nothing to bring back.
    EXPECT_FALSE(form.Memo1->document()->isRedoAvailable());
    QTest::keyClick(form.Memo1, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form.Memo1->toPlainText(), typed.text + "!");
    EXPECT_EQ(form.outgoingText(), typed.outgoing);
    EXPECT_EQ(form.Store.FileName, typed.file);

    // Text set as a whole clears the history but keeps what is loaded.
    form.Memo1->setPlainText(QStringLiteral("neu"));
    // Setting the whole text empties the document's undo history, so this key must leave the new
    // text alone.
    QTest::keyClick(form.Memo1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("neu"));
    EXPECT_EQ(form.outgoingText(), typed.outgoing);
}

QStringList linesOf(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines) {
        out << QString::fromStdString(line);
    }
    return out;
}

TEST(LoadHistory, AFormSwitchShowsTheLoadedPictureAgainAsOneStep) {
    struct Row {
        const char* what;
        // A function instead of a pointer to the switch, because each row creates its own form and
        // the switch exists only then.
        FormSwitch* (*entry)(TForm1&);
        OutputForm form;
        QString report;
    };
    const Row rows[] = {
        {"all 240 columns",
         [](TForm1& f) -> FormSwitch* { return f.AlleSpalten; },
         {true, false, false},
         "v5 Byte/Z.30, alle 240 Spalten"},
        {"program", [](TForm1& f) { return f.AlsProgramm; }, {false, true, false}, "v5 Byte/Z.30"},
        {"hexadecimal", [](TForm1& f) { return f.AlsHex; }, {false, false, true}, "v5 Byte/Z.30"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeDialogs dialogs;
        TForm1 form(dialogs);
        FormSwitch* entry = row.entry(form);

        // Before any load only the setting changes.
        entry->action()->trigger();
        EXPECT_TRUE(entry->isOn());
        EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
        EXPECT_FALSE(form.Memo1->document()->isUndoAvailable());
        // The second trigger turns the setting off again, so the load that follows is made in the
        // usual form and the switch is then tried on a loaded picture.
        entry->action()->trigger();

        load(form, dialogs, kExample);
        const QString loaded = form.Memo1->toPlainText();
        const QStringList sixteen = form.LastLines;
        entry->action()->trigger();
        const QStringList expected = linesOf(basicLines(form.Store, row.form));
        const QString text = form.Memo1->toPlainText();
        // The switch appends to the text and replaces nothing: the earlier lines stay, followed by
        // a report line and the lines in the new form. LastLines and the outgoing text hold only
        // the new ones.
        EXPECT_EQ(text, loaded + "\n" + row.report + "\n" + expected.join('\n'));
        EXPECT_EQ(form.LastLines, expected);
        EXPECT_EQ(form.outgoingText(), expected.join('\n') + '\n');
        // The full-width lines are also compared with the function that makes them directly, so
        // basicLines isn't the only source of the expected result.
        if (row.form.fullWidth) {
            EXPECT_EQ(form.LastLines, linesOf(gprintLinesFullWidth(form.Store)));
        }

        // Undo takes the lines and the tick back together, redo brings both.
        form.Memo1->undo();
        EXPECT_EQ(form.Memo1->toPlainText(), loaded);
        EXPECT_FALSE(entry->isOn());
        EXPECT_EQ(form.LastLines, sixteen);
        form.Memo1->redo();
        EXPECT_EQ(form.Memo1->toPlainText(), text);
        EXPECT_TRUE(entry->isOn());
        EXPECT_EQ(form.LastLines, expected);
        // Counted over the whole row, so neither the load nor switching, undo or redo may have
        // raised a warning.
        EXPECT_EQ(dialogs.count("warning"), 0);
    }
}

}  // namespace
}  // namespace tamrilo

namespace tamrilo {
namespace {

// "Zielgerät" loads the picture again for the other screen as one step: its lines, its report
// line, its preview and rulers; undo brings the PC-E500's back with the tick.
TEST(LoadHistory, TheMachineSwitchLoadsThePictureAgainForTheOtherScreen) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    // An exposed window is enough here, as the test triggers actions and calls undo directly
    // instead of sending keys to a focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The menu entries are taken by position: first the PC-E500, then the PC-G850V. A new entry
    // placed before them would break the test.
    QAction* e500 = form.Zielgeraet->action()->menu()->actions()[0];
    QAction* g850 = form.Zielgeraet->action()->menu()->actions()[1];

    // Before any load only the setting and the empty screen change.
    g850->trigger();
    EXPECT_EQ(form.Zielgeraet->machine(), MachineId::PcG850V);
    EXPECT_EQ(form.Store.machine, MachineId::PcG850V);
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    // The switch for 240 columns is disabled while the PC-G850V is chosen and must be usable again
    // after going back.
    EXPECT_FALSE(form.AlleSpalten->action()->isEnabled());
    e500->trigger();
    EXPECT_TRUE(form.AlleSpalten->action()->isEnabled());

    load(form, dialogs, kExample);
    const Seen before = seen(form);
    g850->trigger();
    // Unlike the form switches, this one loads the picture again, so the results may be read only
    // once that load has finished.
    ASSERT_TRUE(test::waitForLoads(form));
    EXPECT_EQ(form.Store.machine, MachineId::PcG850V);
    const QStringList expected = linesOf(basicLines(form.Store, {.machine = MachineId::PcG850V}));
    // This check stops the test, since the comparisons after it mean little if the number of lines
    // is already wrong.
    ASSERT_EQ(expected.size(), 18);
    EXPECT_EQ(form.Memo1->toPlainText(),
              before.text + "\nv5 Byte/Z.30, PC-G850V\n" + expected.join('\n'));
    EXPECT_EQ(form.LastLines, expected);
    EXPECT_EQ(test::shown(form.PaintBox1), test::painted(form.Store));
    // Label9 reads 144 for both machines, so it is Label10 and Label3 that show whether the rulers
    // changed.
    EXPECT_EQ(form.Label9->text(), QStringLiteral("144"));
    EXPECT_TRUE(form.Label10->isHidden());
    EXPECT_EQ(form.Label3->text(), QStringLiteral("47"));
    // The PC-E500's picture cut into the other screen is told once.
    EXPECT_EQ(dialogs.count("warning"), 1);

    // There is no wait between undo and the checks, so the earlier state must be put back at once
    // and not by loading the file again. The same holds for the redo below.
    form.Memo1->undo();
    expectSeen(form, before);
    EXPECT_EQ(form.Zielgeraet->machine(), MachineId::PcE500);
    EXPECT_EQ(form.Label9->text(), QStringLiteral("144"));
    EXPECT_EQ(form.Label11->text(), QStringLiteral("240"));
    EXPECT_FALSE(form.Label10->isHidden());
    EXPECT_EQ(form.Label3->text(), QStringLiteral("23"));
    form.Memo1->redo();
    EXPECT_EQ(form.Zielgeraet->machine(), MachineId::PcG850V);
    EXPECT_EQ(form.LastLines, expected);
}

}  // namespace
}  // namespace tamrilo
