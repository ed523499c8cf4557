/*
 * Drives the main window as a user would and compares its text area, ImageStore and preview with
 * what the core gives for the same picture. The tests build a TForm1 on FakeDialogs, queue file
 * names, press buttons and then read back the recorded dialog calls. A load ends only after the
 * click has returned, so waitForLoads, or openWithButton around it, comes before the checks.
 * Building a form already shows the information box, which is why call counts start at one. The
 * application object and the clipboard are shared by the tests, so a test that changes the
 * application's handlers has to put them back.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <memory>

#include "CoreAsText.h"
#include "DialogAnswerer.h"
#include "FakeDialogs.h"
#include "PcxBuilder.h"
#include "PreviewImage.h"
#include "WaitForLoads.h"
#include "WindowState.h"
#include "app/MemoMenu.h"
#include "app/QtCanvas.h"
#include "app/TApplication.h"
#include "app/Unit1.h"
#include "codegen/GPrint.h"
#include "preview/PreviewPainter.h"

namespace tamrilo {
namespace {

using test::FakeDialogs;

// Loads without a warning and reports "v5 Byte/Z.30", the line the counts and comparisons below
// start from.
const QString kExample = QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx");

// Empty parts are kept: an empty text area gives one entry, and a newline at the end would give
// one more. The line counts in the tests therefore also prove that a load leaves no newline behind
// its last line.
QStringList memoLines(const TForm1& form) {
    return form.Memo1->toPlainText().split(QLatin1Char('\n'));
}

// Pins positions, captions, stacking and tab order together, since the marks and labels around the
// preview only make sense in their exact places.
TEST(Window, ComponentsStandWhereTheLayoutSays) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tamrilo v0.4ß"));
    EXPECT_EQ(form.size(), QSize(747, 507));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form.windowIcon().isNull());

    struct Row {
        QWidget* widget;
        const char* name;
        QRect geometry;  // Qt's top-left coordinates
        QString caption;
    };
    const Row rows[] = {
        {form.Memo1, "Memo1", {0, 178, 749, 329}, {}},
        {form.PaintBox1, "PaintBox1", {24, 72, 721, 97}, {}},
        {form.Button1, "Button1", {4, 5, 121, 28}, "&Grafik Laden"},
        {form.Button2, "Button2", {676, 5, 65, 28}, "&Info"},
        {form.Bevel1, "Bevel1", {20, 72, 10, 1}, {}},
        {form.Label1, "Label1", {8, 67, 9, 12}, "0"},
        {form.Label2, "Label2", {8, 87, 9, 12}, "7"},
        {form.Bevel2, "Bevel2", {18, 95, 10, 1}, {}},
        {form.Label3, "Label3", {4, 134, 13, 13}, "23"},
        {form.Bevel3, "Bevel3", {18, 118, 10, 1}, {}},
        {form.Label4, "Label4", {4, 157, 13, 12}, "31"},
        {form.Bevel4, "Bevel4", {18, 142, 10, 1}, {}},
        {form.Label5, "Label5", {4, 111, 13, 12}, "15"},
        {form.Bevel5, "Bevel5", {18, 166, 10, 1}, {}},
        {form.Bevel6, "Bevel6", {25, 62, 1, 10}, {}},
        {form.Bevel7, "Bevel7", {169, 62, 1, 10}, {}},
        {form.Bevel8, "Bevel8", {313, 62, 1, 10}, {}},
        {form.Bevel9, "Bevel9", {457, 62, 1, 10}, {}},
        {form.Bevel10, "Bevel10", {601, 63, 1, 10}, {}},
        {form.Bevel11, "Bevel11", {742, 62, 1, 10}, {}},
        {form.Label6, "Label6", {16, 47, 20, 12}, "0"},
        {form.Label7, "Label7", {160, 47, 20, 12}, "48"},
        {form.Label8, "Label8", {304, 47, 20, 12}, "96"},
        {form.Label9, "Label9", {448, 47, 20, 12}, "144"},
        {form.Label10, "Label10", {592, 47, 20, 12}, "192"},
        {form.Label11, "Label11", {727, 47, 20, 12}, "240"},
        {form.Button3, "Button3", {136, 5, 85, 28}, "&Kopieren"},
    };
    // Qt keeps child widgets in stacking order, later ones on top, so a higher index means nearer
    // to the user. Raising or lowering a widget moves it in this list.
    const QObjectList stack = form.children();  // bottom to top
    const auto level = [&](QWidget* w) { return stack.indexOf(w); };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(r.widget, nullptr);
        EXPECT_EQ(r.widget->objectName(), QLatin1String(r.name));
        EXPECT_EQ(r.widget->geometry(), r.geometry);
        // The order of the casts matters: QLabel is itself a QFrame, so labels must be taken out
        // before the QFrame branch. Memo1 is a QFrame too, through QPlainTextEdit, and is left out
        // there by name.
        if (auto* label = qobject_cast<QLabel*>(r.widget)) {
            EXPECT_EQ(label->text(), r.caption);
            const QFontMetrics metrics(label->font());
            // The geometry alone would not show a clipped caption, so the text is measured in the
            // font the label really has.
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
            EXPECT_LE(metrics.height(), 13);
            EXPECT_GT(level(label), level(form.PaintBox1));
        } else if (auto* button = qobject_cast<QPushButton*>(r.widget)) {
            EXPECT_EQ(button->text(), r.caption);
            EXPECT_GT(level(button), level(form.PaintBox1));
        } else if (qobject_cast<QFrame*>(r.widget) && r.widget != form.Memo1) {
            EXPECT_LT(level(r.widget), level(form.PaintBox1));  // the preview covers the marks
        }
    }
    // QRect::right() is left + width - 1, hence the + 1: 727 + 20 = 747, so the last label ends
    // exactly at the window's right edge.
    EXPECT_EQ(form.Label11->geometry().right() + 1, 747);
    EXPECT_EQ(form.Button3->toolTip(),
              QStringLiteral("Markierten Quelltext in die Zwischenablage kopieren"));
    EXPECT_TRUE(form.Button1->toolTip().isEmpty());
    EXPECT_EQ(form.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Tab order: Memo1, Button1, Button2, Button3, and nothing else takes the focus.
    QList<QWidget*> chain;
    // The focus chain is a ring, so the walk ends when it comes back to Memo1.
    QWidget* w = form.Memo1;
    do {
        // The chain also holds inner widgets, such as the text area's viewport, and widgets that
        // Tab skips. Only direct children of the form that accept Tab are collected.
        if (w->parentWidget() == &form && (w->focusPolicy() & Qt::TabFocus)) {
            chain << w;
        }
        w = w->nextInFocusChain();
    } while (w != form.Memo1);
    EXPECT_EQ(chain, (QList<QWidget*>{form.Memo1, form.Button1, form.Button2, form.Button3}));
}

TEST(Window, InfoComesOnceBeforeTheWindowAndAgainOnTheButton) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    // The constructor has shown the box already, before show(), which is why its parent was not
    // visible.
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, "information");
    EXPECT_FALSE(dialogs.calls[0].parentVisible);
    EXPECT_EQ(dialogs.calls[0].title, QCoreApplication::applicationFilePath());
    const QString expected = QStringLiteral(
        "PCX-Grafikkonvertierungsprogramm\r\n"
        "für Sharp PC-E500S  v0.4ß\r\n"
        "Liest einfarbige PCX-Bilder von 240 x 32 Punkten.\r\n"
        "Umgewandelt werden die Bildspalten 0 bis 96.\r\n"
        "Zeilen markieren, dann \"Kopieren\" drücken.");
    EXPECT_EQ(dialogs.calls[0].text, expected);
    EXPECT_LE(expected.size(), 255);

    form.show();
    form.Button2->click();
    form.Button2->click();
    // One call from the start and two from the button: the box can be asked for again and again,
    // with the same text.
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_TRUE(dialogs.calls[1].parentVisible);
    EXPECT_EQ(dialogs.calls[2].text, expected);
}

TEST(Window, CreaEndsTheProgramWhenTheTextTableWasAltered) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    // No exit code in use here is -1, so it stands for "not ended". Replacing EndProgram records
    // the code and lets the test go on.
    int endedWith = -1;
    form.EndProgram = [&](int code) { endedWith = code; };
    EXPECT_TRUE(form.Crea());
    // One altered character is enough. The button runs the same check before its box, so the
    // program ends with 1 and no second box appears.
    form.InfoTable[3] = QLatin1Char('X');
    form.Button2->click();
    EXPECT_EQ(endedWith, 1);
    EXPECT_EQ(dialogs.count("information"), 1);  // only the one at start-up

    // Reset, or the 1 from the first half would make the second half pass by itself.
    endedWith = -1;
    // Now a table of another length, where the check must not rely on the old number of
    // characters.
    form.InfoTable = QString::fromUtf16(u"kurz");
    dialogs.files.push_back(kExample);
    form.Button1->click();  // the check also guards every load
    ASSERT_TRUE(test::waitForLoads(form));
    EXPECT_EQ(endedWith, 1);
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
}

TEST(Window, CopyPutsTheMarkedTextOnTheClipboardAndChangesNothing) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.Memo1->setPlainText(QStringLiteral("erste Zeile\nvon Hand getippt"));
    QTextCursor cursor = form.Memo1->textCursor();
    // Position 6 is the "Z" after "erste ", and 16 lies behind the blank after "von". The
    // selection thus crosses the line break, which QTextCursor hands out as U+2029 and which must
    // reach the clipboard as a newline.
    cursor.setPosition(6);
    cursor.setPosition(16, QTextCursor::KeepAnchor);
    form.Memo1->setTextCursor(cursor);
    form.Button3->click();
    QClipboard* clipboard = QGuiApplication::clipboard();
    EXPECT_EQ(clipboard->text(), QStringLiteral("Zeile\nvon "));
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("erste Zeile\nvon Hand getippt"));
    // Copying must not move or drop the selection, so the user can press the button again.
    EXPECT_EQ(form.Memo1->textCursor().selectionStart(), 6);
    EXPECT_EQ(form.Memo1->textCursor().selectionEnd(), 16);

    // With nothing marked and no picture loaded there is nothing to copy; the known text shows
    // that the clipboard is not emptied either.
    clipboard->setText(QStringLiteral("vorher"));
    // textCursor() gave a copy, so clearing its selection has no effect on the text area until it
    // is set again.
    cursor.clearSelection();
    form.Memo1->setTextCursor(cursor);
    form.Button3->click();
    EXPECT_EQ(clipboard->text(), QStringLiteral("vorher"));
}

TEST(Window, FilterMatchesPcxInEitherCase) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    // Filter holds names and patterns separated by bars; the dialog gets the same list in Qt's
    // form, with the patterns in brackets and ";;" between the entries.
    EXPECT_TRUE(form.OpenDialog1->Filter.startsWith(
        QStringLiteral("PCX-Grafikdateien|*.PCX|Alle Dateien|*.*|Alle Bilder|")));
    // No file is queued, so the dialog counts as cancelled, but it has recorded the filter it was
    // given.
    form.Button1->click();  // cancelled
    ASSERT_TRUE(test::waitForLoads(form));
    const QStringList filters = dialogs.lastFilter.split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 4);
    EXPECT_EQ(filters[0], QStringLiteral("PCX-Grafikdateien (*.PCX *.pcx)"));  // the default
    EXPECT_EQ(filters[1], QStringLiteral("Alle Dateien (*)"));  // names without a dot too
    // The third lists every kind that is imported, in either case.
    ASSERT_TRUE(filters[2].startsWith(QStringLiteral("Alle Bilder (")));
    ASSERT_TRUE(filters[2].endsWith(QLatin1Char(')')));
    // "Alle Bilder (" has 13 characters, so mid(13) starts at the first pattern, and chopped(1)
    // takes off the closing bracket checked above.
    const QStringList patterns = filters[2].mid(13).chopped(1).split(QLatin1Char(' '));
    for (const char* kind : {"png", "jpg", "jpeg", "gif", "bmp", "pbm", "pgm", "ppm", "pam", "pcx",
                             "webp", "tif", "tiff", "heic", "heif", "avif"}) {
        // Patterns can be case-sensitive, depending on the platform, so both spellings have to be
        // in the list.
        const QString pattern = QStringLiteral("*.") + QLatin1String(kind);
        EXPECT_TRUE(patterns.contains(pattern)) << kind;
        EXPECT_TRUE(patterns.contains(pattern.toUpper())) << kind;
    }
    // Files of BASIC lines, last, so that a picture is never opened as one by default.
    EXPECT_EQ(filters[3], QStringLiteral("BASIC-Zeilen (*.bas *.BAS *.txt *.TXT)"));
}

// Starts from a loaded picture, since in an empty window a cancel that cleared something would go
// unnoticed.
TEST(Window, CancelChangesNothing) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    ASSERT_TRUE(test::openWithButton(form, dialogs, kExample));
    const QString text = form.Memo1->toPlainText();
    const ImageStore before = form.Store;
    // Taken after the load and compared at the end: a cancelled dialog must not even cause a
    // repaint.
    const int paints = form.PaintBox1->paintCount();
    ASSERT_TRUE(test::openWithButton(form, dialogs, std::nullopt));
    EXPECT_EQ(form.Memo1->toPlainText(), text);
    EXPECT_EQ(form.Store.FileName, before.FileName);
    EXPECT_EQ(form.Store.B, before.B);
    EXPECT_EQ(form.PaintBox1->paintCount(), paints);
}

TEST(Window, LoadsAppendAReportLineAndSixteenLinesEach) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    // Waits for the window to be on screen before counting paints, so that its first appearance is
    // not taken for the repaint caused by the load.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    dialogs.files.push_back(kExample);
    const int paints = form.PaintBox1->paintCount();
    form.Button1->click();
    ASSERT_TRUE(test::waitForLoads(form));
    // The preview shows the new picture at once, before any event is handled.
    EXPECT_GT(form.PaintBox1->paintCount(), paints);
    EXPECT_EQ(test::shown(form.PaintBox1), test::painted(form.Store));
    EXPECT_EQ(form.Store.FileName, kExample.toStdString());

    QStringList lines = memoLines(form);
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], QStringLiteral("v5 Byte/Z.30"));
    // The expected lines come from the window's own store, so this checks that the text area shows
    // them unaltered and in order, not that the generator is right.
    const auto expected = gprintLines(form.Store);
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(lines[n + 1].toStdString(), expected[n]);
    }

    ASSERT_TRUE(test::openWithButton(form, dialogs, kExample));
    lines = memoLines(form);
    // Two blocks of 17: reports at 0 and 17, picture lines at 1 to 16 and 18 to 33. The second
    // load is added below and leaves the first alone.
    ASSERT_EQ(lines.size(), 34);
    EXPECT_EQ(lines[0], QStringLiteral("v5 Byte/Z.30"));
    EXPECT_EQ(lines[17], QStringLiteral("v5 Byte/Z.30"));
    EXPECT_EQ(lines.mid(1, 16), lines.mid(18, 16));
    EXPECT_EQ(dialogs.count("warning"), 0);
    EXPECT_EQ(dialogs.count("error"), 0);
}

// Covers the entries' texts and start state, the two menus that show them, the shortcut, and that
// a second window does not take over the first one's choices.
TEST(Window, FormEntriesInBothMenusOffAtStart) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QAction* entry = form.AlleSpalten->action();
    const struct {
        QAction* action;
        QString text;
    } entries[] = {
        {entry, QStringLiteral("Alle 240 Spalten umwandeln")},
        {form.AlsProgramm->action(), QStringLiteral("Als Programm (CLS, auf Taste warten)")},
        {form.AlsHex->action(), QStringLiteral("Als Hex-Zeichenketten")},
    };
    // Filled in the order the entries must have in both menus; the comparisons below use it as the
    // expected list.
    QList<QAction*> own;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.text.toStdString());
        EXPECT_EQ(e.action->text(), e.text);
        EXPECT_TRUE(e.action->isCheckable());
        EXPECT_FALSE(e.action->isChecked());
        own << e.action;
    }
    // After them the machine, the PC-E500 at every start.
    QAction* machine = form.Zielgeraet->action();
    EXPECT_EQ(machine->text(), QStringLiteral("Zielgerät"));
    ASSERT_NE(machine->menu(), nullptr);
    ASSERT_EQ(machine->menu()->actions().size(), 2);
    EXPECT_EQ(machine->menu()->actions()[0]->text(), QStringLiteral("PC-E500"));
    EXPECT_TRUE(machine->menu()->actions()[0]->isChecked());
    EXPECT_EQ(machine->menu()->actions()[1]->text(), QStringLiteral("PC-G850V"));
    EXPECT_FALSE(machine->menu()->actions()[1]->isChecked());
    own << machine;
    // The preview's menu: the forms, then the picture as a PCX file.
    const QList<QAction*> preview = form.PaintBox1->actions();
    // The two extra actions are the separator and the entry for saving, which belong to the
    // preview's menu alone.
    ASSERT_EQ(preview.size(), own.size() + 2);
    EXPECT_EQ(preview.mid(0, own.size()), own);
    EXPECT_TRUE(preview[own.size()]->isSeparator());
    EXPECT_EQ(preview.back()->text(), QStringLiteral("Als PCX speichern …"));
    // Compared by object name, because the menus hold actions of their own standing for the
    // window's, so pointers would differ.
    const auto names = [](const QList<QAction*>& actions) {
        QStringList out;
        for (const QAction* a : actions) {
            out << a->objectName();
        }
        return out;
    };
    // A right click there brings up entries standing for those actions.
    QContextMenuEvent previewClick(QContextMenuEvent::Mouse, QPoint(5, 5),
                                   form.PaintBox1->mapToGlobal(QPoint(5, 5)));
    // sendEvent returns only when the handler is done. The menu must therefore be opened without
    // blocking, and it is still the active popup afterwards.
    QApplication::sendEvent(form.PaintBox1, &previewClick);
    auto* previewPopup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(previewPopup, nullptr);
    EXPECT_EQ(names(previewPopup->actions()), names(preview));
    // Closed here so that the later look at activePopupWidget finds the text area's menu and not
    // this one.
    previewPopup->close();

    // The text area's menu keeps Qt's entries and adds the window's below them, the forms
    // last.
    std::unique_ptr<QMenu> menu(form.Memo1Menu->create({5, 5}));
    const QList<QAction*> items = menu->actions();
    // Must hold before the next line, which counts back from the end: with fewer items the start
    // index would be negative.
    ASSERT_GE(items.size(), own.size());
    EXPECT_EQ(names(items.mid(items.size() - own.size())), names(own));
    // A fresh standard menu serves as the pattern: its entries must be the first ones of the
    // window's menu, in the same order.
    std::unique_ptr<QMenu> standard(form.Memo1->createStandardContextMenu({5, 5}));
    QStringList qtNames;
    for (QAction* a : standard->actions()) {
        qtNames << a->objectName();
    }
    // Shows that Qt's entries do carry names here; if all were empty, the comparison below would
    // prove nothing.
    EXPECT_TRUE(qtNames.contains(QStringLiteral("edit-copy")));
    for (int n = 0; n < standard->actions().size(); ++n) {
        EXPECT_EQ(items[n]->objectName(), qtNames[n]);
    }
    // A right click brings that menu up.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            form.Memo1->viewport()->mapToGlobal(QPoint(5, 5)));
    // Sent to the viewport, since that is the widget under the mouse in a scroll area, not the
    // text area itself.
    QApplication::sendEvent(form.Memo1->viewport(), &click);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->actions().size(), items.size());
    EXPECT_EQ(popup->actions().back()->objectName(), own.back()->objectName());
    popup->close();

    // The key is none of the keys Qt's text area acts on, so it never takes it for itself.
    const QKeySequence key(Qt::CTRL | Qt::Key_B);
    EXPECT_EQ(entry->shortcut(), key);
    using K = QKeySequence;
    for (K::StandardKey k : {K::Undo,
                             K::Redo,
                             K::Cut,
                             K::Copy,
                             K::Paste,
                             K::SelectAll,
                             K::Delete,
                             K::Backspace,
                             K::DeleteStartOfWord,
                             K::DeleteEndOfWord,
                             K::DeleteEndOfLine,
                             K::DeleteCompleteLine,
                             K::InsertParagraphSeparator,
                             K::InsertLineSeparator,
                             K::ZoomIn,
                             K::ZoomOut,
                             K::MoveToNextChar,
                             K::MoveToPreviousChar,
                             K::MoveToNextWord,
                             K::MoveToPreviousWord,
                             K::MoveToNextLine,
                             K::MoveToPreviousLine,
                             K::MoveToNextPage,
                             K::MoveToPreviousPage,
                             K::MoveToStartOfLine,
                             K::MoveToEndOfLine,
                             K::MoveToStartOfBlock,
                             K::MoveToEndOfBlock,
                             K::MoveToStartOfDocument,
                             K::MoveToEndOfDocument,
                             K::SelectNextChar,
                             K::SelectPreviousChar,
                             K::SelectNextWord,
                             K::SelectPreviousWord,
                             K::SelectNextLine,
                             K::SelectPreviousLine,
                             K::SelectNextPage,
                             K::SelectPreviousPage,
                             K::SelectStartOfLine,
                             K::SelectEndOfLine,
                             K::SelectStartOfBlock,
                             K::SelectEndOfBlock,
                             K::SelectStartOfDocument,
                             K::SelectEndOfDocument,
                             K::Deselect}) {
        // The bindings depend on the platform, so the key is checked against Qt's own table
        // instead of a fixed list of keys.
        EXPECT_FALSE(K::keyBindings(k).contains(key)) << k;
    }
    // The focus is in the text area, the hardest place for a shortcut: the key must switch the
    // entry and neither type nor delete anything.
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(entry->isChecked());
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    QTest::keyClick(form.Memo1, Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(entry->isChecked());

    // Each window starts with them off.
    for (QAction* a : own) {
        a->setChecked(true);
    }
    // Built while the first window's entries are on, so a state kept in common would show here.
    TForm1 second(dialogs);
    EXPECT_FALSE(second.AlleSpalten->isOn());
    EXPECT_FALSE(second.AlsProgramm->isOn());
    EXPECT_FALSE(second.AlsHex->isOn());
}

TEST(Window, AllColumnsOnALoadAddsFortyOneLinesOffAgainSeventeenAtOnce) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.Memo1->setPlainText(QStringLiteral("Notiz"));
    form.AlleSpalten->action()->trigger();
    ASSERT_TRUE(test::openWithButton(form, dialogs, kExample));
    QStringList lines = memoLines(form);
    // One line of the user's, then the report and forty picture lines: 1 + 41 = 42, which makes 42
    // the index of the next report.
    ASSERT_EQ(lines.size(), 1 + 41);
    EXPECT_EQ(lines[0], QStringLiteral("Notiz"));
    EXPECT_EQ(lines[1], QStringLiteral("v5 Byte/Z.30, alle 240 Spalten"));
    const std::vector<std::string> forty = gprintLinesFullWidth(form.Store);
    // LastLines holds the picture lines alone, without the report. It is replaced by each new
    // output, as the check after switching back shows.
    ASSERT_EQ(form.LastLines.size(), 40);
    for (int n = 0; n < 40; ++n) {
        EXPECT_EQ(lines[2 + n].toStdString(), forty[n]);
        EXPECT_EQ(form.LastLines[n].toStdString(), forty[n]);
    }

    // Turned off, it shows the picture again in sixteen lines at once; the next load too.
    form.AlleSpalten->action()->trigger();
    lines = memoLines(form);
    // Switching back adds a block without a file being opened: 42 + 17 = 59 lines, with the report
    // at 42 and picture lines from 43.
    ASSERT_EQ(lines.size(), 1 + 41 + 17);
    EXPECT_EQ(lines[42], QStringLiteral("v5 Byte/Z.30"));
    // The narrow form equals the first sixteen of the forty lines, which start at index 2 behind
    // the note and the first report.
    EXPECT_EQ(lines.mid(43), lines.mid(2, 16));
    EXPECT_EQ(form.LastLines, lines.mid(43));
    ASSERT_TRUE(test::openWithButton(form, dialogs, kExample));
    lines = memoLines(form);
    ASSERT_EQ(lines.size(), 1 + 41 + 17 + 17);
    // The new load starts at 59 and repeats the 17 lines that the switch had produced at 42, so
    // both ways lead to the same text.
    EXPECT_EQ(lines.mid(59), lines.mid(42, 17));
    EXPECT_EQ(dialogs.count("warning"), 0);
}

// The program form puts one line before and one behind the picture lines: 16 + 2 = 18, or 40 + 2 =
// 42 with all columns. Hexadecimal changes how a line is written, not how many there are.
TEST(Window, ProgramAndHexEntriesMakeLoadsAppendThatForm) {
    struct Row {
        const char* what;
        bool fullWidth, asProgram, hex;
        int lines;  // without the report line
        const char* first;
        const char* last;
    };
    const Row rows[] = {
        {"program", false, true, false, 18, "5 CLS", "90 IF INKEY$=\"\" THEN 90"},
        {"program, all 240 columns", true, true, false, 42, "5 CLS", "90 IF INKEY$=\"\" THEN 90"},
        {"hexadecimal", false, false, true, 16, "10 GPRINT \"", "\";"},
        {"hexadecimal program", false, true, true, 18, "5 CLS", "90 IF INKEY$=\"\" THEN 90"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeDialogs dialogs;
        TForm1 form(dialogs);
        // Switched before a picture is loaded, which adds no text: the count below has room for
        // one report and one set of lines only.
        form.AlleSpalten->setOn(row.fullWidth);
        form.AlsProgramm->setOn(row.asProgram);
        form.AlsHex->setOn(row.hex);
        ASSERT_TRUE(test::openWithButton(form, dialogs, kExample));
        const QStringList lines = memoLines(form);
        ASSERT_EQ(lines.size(), 1 + row.lines);
        // The first two characters after the report and the last ones before the end are enough to
        // tell the forms apart; LastLines then ties the whole block to what the window remembers.
        EXPECT_TRUE(lines[1].startsWith(QLatin1String(row.first))) << lines[1].toStdString();
        EXPECT_TRUE(lines.back().endsWith(QLatin1String(row.last))) << lines.back().toStdString();
        EXPECT_EQ(form.LastLines, lines.mid(1));
        // Copying with nothing marked gives the whole program.
        form.Button3->click();
        // The report line is left out, as it is not BASIC, and the last line gets a newline too,
        // which it lacks in the text area.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), lines.mid(1).join('\n') + '\n');
    }
}

TEST(Window, UsersTextIsContinuedNotAltered) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    // A newline is put in only where the text does not end in one: "Notiz" gets one, "Notiz\n"
    // none, and the empty line of "Notiz\n\n" stays. setPlainText replaces the earlier round's
    // text.
    for (const QString& typed :
         {QStringLiteral("Notiz"), QStringLiteral("Notiz\n"), QStringLiteral("Notiz\n\n")}) {
        form.Memo1->setPlainText(typed);
        ASSERT_TRUE(test::openWithButton(form, dialogs, kExample));
        const QString text = form.Memo1->toPlainText();
        EXPECT_TRUE(text.startsWith(typed));
        const QString added = text.mid(typed.size());
        EXPECT_TRUE(added.startsWith(typed.endsWith('\n') ? "v5 Byte/Z.30\n" : "\nv5 Byte/Z.30\n"))
            << added.toStdString();
    }
}

// The file is a header with nothing behind it, so 0 of the 240 * 32 / 8 = 960 picture bytes are
// there. This is a warning, not a refusal: the report and the sixteen lines still come.
TEST(Window, ShortFileWarnsNamingTheFile) {
    const std::string path = test::scratchDir("window-short") + "/kurz.pcx";
    test::writeFile(path, test::pcxHeader());
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    ASSERT_TRUE(test::openWithButton(form, dialogs, QString::fromStdString(path)));
    ASSERT_EQ(dialogs.count("warning"), 1);
    EXPECT_TRUE(dialogs.calls.back().text.contains(QString::fromStdString(path)));
    EXPECT_TRUE(dialogs.calls.back().text.contains(QStringLiteral("nur 0 von 960 Bildbytes")));
    EXPECT_EQ(memoLines(form).size(), 17);
}

TEST(Window, PaintRequestsForAnyPartGiveTheWholePicture) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(test::openWithButton(form, dialogs, QStringLiteral(TAMRILO_EXAMPLES "/frame.pcx")));
    // The reference is painted from the store and does not depend on what the widget has shown
    // before.
    const QImage whole = test::painted(form.Store);
    // First a repaint of a small part through Qt, then the handler called directly with an
    // arbitrary rectangle: neither may leave the picture cut off or shifted.
    form.PaintBox1->repaint(QRect(100, 10, 30, 20));
    EXPECT_EQ(test::shown(form.PaintBox1), whole);
    Rect anything{5, 6, 7, 8};
    form.PaintBox1OnPaint(nullptr, anything);
    EXPECT_EQ(test::shown(form.PaintBox1), whole);
}

TEST(Window, ExceptionInAHandlerAsksAndEndsWithStatusOne) {
    // The cast is valid only if the test program runs on a TApplication; its handling of
    // exceptions is what is tested here.
    auto* app = static_cast<TApplication*>(QCoreApplication::instance());
    FakeDialogs dialogs;
    app->setDialogs(&dialogs);

    // Throws on whatever event it receives. sendEvent and the event loop both deliver through the
    // application's notify, so the exception arises where a real handler's would.
    struct Thrower : QObject {
        bool event(QEvent*) override { throw std::runtime_error("Testfehler"); }
    } thrower;
    QEvent event(QEvent::User);

    int endedWith = -1;
    // Kept because the second half needs the real ending: with the recording one, exec() below
    // would not return.
    const auto savedEnd = app->EndProgram;
    app->EndProgram = [&](int code) { endedWith = code; };
    dialogs.terminate = false;
    QCoreApplication::sendEvent(&thrower, &event);
    ASSERT_EQ(dialogs.count("askTerminate"), 1);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Critical Error"));
    EXPECT_TRUE(dialogs.calls[0].text.contains(QStringLiteral("Testfehler")));
    EXPECT_TRUE(dialogs.calls[0].text.endsWith(QStringLiteral("Terminate program ?")));
    EXPECT_EQ(endedWith, -1);  // No: the program goes on

    // Yes: the final report, then the event loop ends with status 1.
    app->EndProgram = savedEnd;
    dialogs.terminate = true;
    // The timer fires only once the loop runs, so the exception comes inside exec() and the
    // request to end has a loop to act on. The posted event is made with new because Qt's queue
    // deletes it.
    QTimer::singleShot(0, &thrower,
                       [&] { QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User)); });
    const int status = QCoreApplication::exec();
    EXPECT_EQ(status, 1);
    ASSERT_EQ(dialogs.count("finalReport"), 1);
    EXPECT_EQ(dialogs.calls.back().title, QStringLiteral("Exception occured"));
    EXPECT_TRUE(dialogs.calls.back().text.endsWith(QStringLiteral("Program is terminated.")));
    // dialogs is a local object, so the application must let go of it before it is destroyed.
    app->setDialogs(nullptr);
}

// The real message box and file dialog, answered by a timer as a user would.
TEST(Window, RealMessageBoxAndFileDialog) {
    QtDialogs dialogs;
    QString infoText;
    // Has to stand before the form: the constructor opens the information box, which waits for an
    // answer, and without this object the test would stop there.
    test::DialogAnswerer user([&](QWidget* top) {
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            infoText = box->text();
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(top)) {
            // Typed into the name field, as a user would.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // In a lambda a failed ASSERT leaves only the lambda, not the test; the dialog would
            // then stay open.
            ASSERT_NE(name, nullptr);
            name->setText(kExample);
            // Called by name because accept() is protected in QFileDialog; it reads the name field
            // just as the dialog's own button does.
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    TForm1 form(dialogs);
    // The text table separates its lines with "\r\n", while the real box must be given plain
    // newlines.
    EXPECT_TRUE(infoText.startsWith(QStringLiteral("PCX-Grafikkonvertierungsprogramm\n")));
    form.show();
    form.Button1->click();
    ASSERT_TRUE(test::waitForLoads(form));
    user.stop();
    // The same 17 lines as with the fake dialogs, so the path through the real ones gives the load
    // the same file name.
    EXPECT_EQ(memoLines(form).size(), 17);
    EXPECT_EQ(memoLines(form)[0], QStringLiteral("v5 Byte/Z.30"));
}

}  // namespace
}  // namespace tamrilo
