// From lines back to the picture in the window: "Zeilen als Bild zeigen" on edited or marked
// lines, a file of BASIC lines opened or dropped, and the picture saved as PCX.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>
#include <cstring>
#include <string>

#include "FakeDialogs.h"
#include "PcxBuilder.h"
#include "PreviewImage.h"
#include "Process.h"
#include "WaitForLoads.h"
#include "app/PcxSaveCommand.h"
#include "app/ShowLinesCommand.h"
#include "app/Unit1.h"
#include "screen/Screen.h"
#include "screen/ShownLines.h"

namespace tamrilo {
namespace {

using test::FakeDialogs;

// The folder macro has to be a string literal, since the compiler joins it to the file name.
const QString kExample = QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx");

// Compares the raw bytes of the points and nothing else, so stores that differ only in B still
// count as equal. The sizeof covers every point only while DPunkt is an array member and not a
// pointer.
bool samePoints(const ImageStore& a, const ImageStore& b) {
    return std::memcmp(a.DPunkt, b.DPunkt, sizeof a.DPunkt) == 0;
}

// Runs the lines on the screen model, without a window, to get a picture to measure the form's
// against. EXPECT is used because gtest's ASSERT macros need a function returning void, so refused
// text is recorded as a failure and the screen is still returned.
ImageStore drawn(const std::string& text) {
    const ScreenRun run = runLines(text);
    EXPECT_TRUE(run.ok()) << run.reason();
    return storeOf(run.screen, kPcE500);
}

// Replaces one line, counted from 0. The selection stops at the end of the block and leaves the
// line break alone, so the lines below keep their numbers. The form's cursor ends in the new line
// with nothing marked.
void replaceLine(TForm1& form, int number, const QString& text) {
    QTextCursor cursor(form.Memo1->document()->findBlockByNumber(number));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    cursor.clearSelection();
    form.Memo1->setTextCursor(cursor);
}

void markLines(TForm1& form, int first, int count) {
    QTextCursor mark(form.Memo1->document()->findBlockByNumber(first));
    mark.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count);
    form.Memo1->setTextCursor(mark);
}

QString lineAt(TForm1& form, int number) {
    return form.Memo1->document()->findBlockByNumber(number).text();
}

TEST(LinesAsPicture, EditedOrMarkedLinesAreShownAndHandedOut) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    // Qt does not match a shortcut of a hidden window, so the key click at the end needs the form
    // shown.
    form.show();
    form.loadFile(kExample);
    ASSERT_TRUE(test::waitForLoads(form));
    form.loadFile(kExample);  // a second load: its report line is the last one
    ASSERT_TRUE(test::waitForLoads(form));
    // A load of this file writes one report line and 16 BASIC lines. Counted from 0, the first
    // load fills 0 to 16, so the second has its report at 17 and its BASIC at 18 to 33, the
    // numbers used below.
    ASSERT_EQ(lineAt(form, 17), QStringLiteral("v5 Byte/Z.30"));
    const ImageStore loaded = form.Store;

    // Line 10 of the second load, edited: its first column now all dark.
    const QString edited = QStringLiteral("10 GCURSOR (0,7):GPRINT 255;");
    replaceLine(form, 18, edited);
    form.ShowLines->action()->trigger();
    std::string text;
    QStringList expected;
    for (int n = 18; n < 34; ++n) {
        text += lineAt(form, n).toStdString() + "\n";
        expected << lineAt(form, n);
    }
    const ImageStore shown = drawn(text);
    EXPECT_TRUE(samePoints(form.Store, shown));
    EXPECT_FALSE(samePoints(form.Store, loaded));
    EXPECT_TRUE(form.Store.DPunkt[0][0]);
    // Runs the event loop for a moment, so that a pending repaint reaches the paint box before its
    // pixels are compared.
    QTest::qWait(50);
    EXPECT_EQ(test::shown(form.PaintBox1), test::painted(shown));
    // Copying with nothing marked takes the lines shown, and the send dialog names them.
    EXPECT_EQ(form.outgoingText(), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_EQ(form.outgoing().source, QStringLiteral("Zeilen 19 bis 34 des Textes"));
    EXPECT_EQ(dialogs.count("warning"), 0);

    // Marked lines by the key: only those are drawn.
    markLines(form, 18, 2);
    QTest::keyClick(&form, Qt::Key_G, Qt::ControlModifier);
    // The model starts from a light screen, so points left over from the 16 lines shown before
    // would make this fail.
    EXPECT_TRUE(samePoints(form.Store, drawn(lineAt(form, 18).toStdString() + "\n" +
                                             lineAt(form, 19).toStdString() + "\n")));
}

TEST(LinesAsPicture, ARefusedLineIsNamedAndNothingChanges) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.loadFile(kExample);
    ASSERT_TRUE(test::waitForLoads(form));
    replaceLine(form, 5, QStringLiteral("14 GCURSOR (300,7):GPRINT 1;"));
    const ImageStore before = form.Store;
    const QString outgoing = form.outgoingText();
    const QString text = form.Memo1->toPlainText();
    form.ShowLines->action()->trigger();
    ASSERT_EQ(dialogs.count("warning"), 1);
    EXPECT_EQ(dialogs.calls.back().title, QStringLiteral("Zeilen als Bild zeigen"));
    EXPECT_TRUE(dialogs.calls.back().text.startsWith(
        QStringLiteral("Zeile 6 („14 GCURSOR (300,7):GPRINT 1;“): ")))
        << dialogs.calls.back().text.toStdString();
    EXPECT_TRUE(samePoints(form.Store, before));
    EXPECT_EQ(form.outgoingText(), outgoing);
    EXPECT_EQ(form.Memo1->toPlainText(), text);

    // With nothing to show, it says so.
    FakeDialogs emptyDialogs;
    TForm1 empty(emptyDialogs);
    empty.ShowLines->action()->trigger();
    ASSERT_EQ(emptyDialogs.count("warning"), 1);
    EXPECT_TRUE(emptyDialogs.calls.back().text.contains(QStringLiteral("keine Zeilen")));
}

TEST(LinesAsPicture, AFileOfFortyLinesShowsWhatTheCheckPrints) {
    const std::string dir = test::scratchDir("bas-window");
    const std::string bas = dir + "/bild.BAS";
    const test::ProcessResult lines =
        test::runProcess({TAMRILO_CONVERT, "--full-width", TAMRILO_EXAMPLES "/tamrilo.pcx"});
    ASSERT_EQ(lines.exitCode, 0) << lines.err;
    test::writeFile(bas, test::Bytes(lines.out.begin(), lines.out.end()));
    // The check runs the same lines in a process of its own and prints the picture as PBM, the
    // yardstick for the window's points below.
    const test::ProcessResult check = test::runProcess({TAMRILO_CONVERT, "--check", bas});
    ASSERT_EQ(check.exitCode, 0) << check.err;

    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.Memo1->setPlainText(QStringLiteral("Notiz"));
    dialogs.files.push_back(QString::fromStdString(bas));
    form.Button1->click();
    ASSERT_TRUE(test::waitForLoads(form));
    EXPECT_EQ(dialogs.count("error") + dialogs.count("warning"), 0);
    // Appended as they are, below the text there, with no report line.
    EXPECT_EQ(form.Memo1->toPlainText(),
              QStringLiteral("Notiz\n") + QString::fromStdString(lines.out).chopped(1));
    // DPunkt is indexed by column and then row, dots by row and then column, so the points are
    // copied with the indexes swapped before toPbm can print them.
    Screen screen;
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            screen.dots[y][x] = form.Store.DPunkt[x][y];
        }
    }
    EXPECT_EQ(toPbm(screen), check.out);
    // The text to send keeps the file's last line break, which the memo's text lacks.
    EXPECT_EQ(form.outgoingText(), QString::fromStdString(lines.out));
    EXPECT_EQ(form.outgoing().source, QStringLiteral("„bild.BAS“"));
    EXPECT_TRUE(form.SavePcx->proposedPath().endsWith(QStringLiteral("/bild.pcx")));

    // One step for undo.
    form.Memo1->undo();
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("Notiz"));
    // Undoing the text also takes back the picture and the text to send.
    EXPECT_TRUE(samePoints(form.Store, ImageStore{}));
    EXPECT_TRUE(form.outgoingText().isEmpty());

    // A file the model refuses changes nothing, and the message names the line.
    const std::string wrong = dir + "/falsch.txt";
    const std::string wrongText = "10 GPRINT 1;\n11 LIST\n";
    test::writeFile(wrong, test::Bytes(wrongText.begin(), wrongText.end()));
    // Dropped on the text area, as from a file manager.
    QMimeData drag;
    // The events below only point to this object, so it has to outlive both.
    drag.setUrls({QUrl::fromLocalFile(QString::fromStdString(wrong))});
    // Qt passes a drop on to the widget that took the enter event, so the enter has to be sent
    // first.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Memo1->viewport(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Memo1->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(test::waitForLoads(form));
    ASSERT_EQ(dialogs.count("error"), 1);
    EXPECT_TRUE(dialogs.calls.back().text.contains(QStringLiteral("Zeile 2 („11 LIST“)")))
        << dialogs.calls.back().text.toStdString();
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("Notiz"));
}

TEST(PcxOut, TheSavedFileIsWhatTheConverterWrites) {
    const std::string dir = test::scratchDir("pcx-window");
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.SavePcx->action()->trigger();  // nothing loaded yet
    ASSERT_EQ(dialogs.count("information"), 2);
    EXPECT_EQ(dialogs.count("saveFile"), 0);

    const std::string frame = TAMRILO_EXAMPLES "/frame.pcx";
    form.loadFile(QString::fromStdString(frame));
    ASSERT_TRUE(test::waitForLoads(form));
    // Never the picture loaded itself.
    EXPECT_EQ(form.SavePcx->proposedPath(), QStringLiteral(TAMRILO_EXAMPLES "/frame-1bit.pcx"));
    const std::string saved = dir + "/aus dem Fenster.pcx";
    dialogs.saves.push_back({QString::fromStdString(saved), PcxSaveCommand::kFilter});
    form.SavePcx->action()->trigger();
    EXPECT_EQ(dialogs.saveFilter, PcxSaveCommand::kFilter);
    const std::string written = dir + "/vom Umwandler.pcx";
    const test::ProcessResult convert =
        test::runProcess({TAMRILO_CONVERT, "--write-pcx=" + written, frame});
    ASSERT_EQ(convert.exitCode, 0) << convert.err;
    EXPECT_EQ(test::readText(saved), test::readText(written));
    EXPECT_EQ(dialogs.count("error"), 0);

    // A folder that cannot be written: the reason is told, and nothing is left there.
    dialogs.saves.push_back(
        {QStringLiteral("/proc/gibt-es-nicht/bild.pcx"), PcxSaveCommand::kFilter});
    // Linux lets nobody, root included, create a folder in /proc, so this save fails whoever runs
    // the test.
    form.SavePcx->action()->trigger();
    ASSERT_EQ(dialogs.count("error"), 1);
    EXPECT_TRUE(dialogs.calls.back().text.contains(QStringLiteral("/proc/gibt-es-nicht/bild.pcx")));
}

}  // namespace
}  // namespace tamrilo
