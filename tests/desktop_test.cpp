// The window as a desktop program: German Qt texts, plain-text clipboard, Tab, placement,
// captions that fit, keys, drops, the command line, the context menu and saving.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "DialogAnswerer.h"
#include "FakeDialogs.h"
#include "PcxBuilder.h"
#include "WaitForLoads.h"
#include "app/ButtonFit.h"
#include "app/CommandLine.h"
#include "app/MemoMenu.h"
#include "app/SaveCommand.h"
#include "app/ScreenPlace.h"
#include "app/Unit1.h"
#include "codegen/GPrint.h"
#include "image/Failure.h"

namespace tamrilo {
namespace {

using test::FakeDialogs;

// TAMRILO_EXAMPLES has to be a string literal set by the build, because the compiler joins it with
// the file name into one literal.
const QString kExample = QStringLiteral(TAMRILO_EXAMPLES "/tamrilo.pcx");
const QString kFrame = QStringLiteral(TAMRILO_EXAMPLES "/frame.pcx");

// Every line gets a line feed, the last one too. Tests compare this text with the clipboard and
// with saved files, so both must end in a line feed.
QString sixteenLines(const ImageStore& store) {
    QString text;
    for (const std::string& line : gprintLines(store)) {
        text += QString::fromStdString(line) + QLatin1Char('\n');
    }
    return text;
}

// A file that cannot be opened gives a marker text instead of an empty array, so it cannot pass
// for an empty file in a comparison.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nicht lesbar)");
}

// Hidden names are listed too, so a leftover dot file would show up as an extra entry. QDir sorts
// by name by default, which lets the result be compared with a literal list.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Keyboard tests need this: QApplication::focusWidget() is null while no window of the program is
// active. The helper returns void because ASSERT_TRUE demands it.
void showActive(TForm1& form) {
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

// Marks the characters from `from` up to but not including `to`, so mark(form, 13, 40) covers 27
// characters. The anchor stays at `from` and the cursor ends at `to`.
void mark(TForm1& form, int from, int to) {
    QTextCursor cursor = form.Memo1->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // textCursor() hands out a copy, so the selection takes effect in the editor only once the
    // cursor is set back.
    form.Memo1->setTextCursor(cursor);
}

// Looks at two places where Qt supplies the words itself: the standard buttons of a dialog and the
// editing entries of the text area's context menu.
TEST(Desktop, QtTextsAreGermanWhateverTheLocale) {
    // The tests run under the C locale; the translation is loaded all the same.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));

    FakeDialogs dialogs;
    TForm1 form(dialogs);
    // The caller owns the menu that create() returns; the smart pointer frees it at the end of the
    // test.
    std::unique_ptr<QMenu> menu(form.Memo1Menu->create({5, 5}));
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // Reduces an entry to its bare words: the mnemonic mark goes first, then everything from
        // the tab on, where Qt puts the key. "&Kopieren\tStrg+C" becomes "Kopieren".
        texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    }
    for (const char* entry :
         {"Rückgängig", "Ausschneiden", "Kopieren", "Einfügen", "Löschen", "Alles auswählen"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(entry)))
            << entry << " in " << texts.join('|').toStdString();
    }
    // The window's own entries come last, below a separator, saving first, with its key.
    const QList<QAction*> items = menu->actions();
    qsizetype own = -1;
    // Stops at the first entry that carries the save command's text; `own` stays -1 if there is
    // none.
    for (qsizetype n = 0; n < items.size() && own < 0; ++n) {
        own = items[n]->text() == form.Save->action()->text() ? n : -1;
    }
    // Rules out both a missing entry (-1) and one at the very top (0). The separator check below
    // reads the entry at own - 1, which must exist.
    ASSERT_GT(own, 0);
    QAction* save = items.at(own);
    EXPECT_EQ(save->text(), QStringLiteral("Als BASIC-Datei speichern …"));
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(items.at(own - 1)->isSeparator());
}

TEST(Desktop, EverythingCopiedIsPlainTextOnly) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    showActive(form);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Asks the clipboard anew on each call, because the mime data object is replaced whenever the
    // content changes.
    const auto formats = [&] { return clipboard->mimeData()->formats(); };

    // Before any load, "Kopieren" with nothing marked leaves the clipboard alone.
    clipboard->setText(QStringLiteral("vorher"));
    form.Button3->click();
    EXPECT_EQ(clipboard->text(), QStringLiteral("vorher"));

    // Two different pictures are loaded so that the copy below can show it takes the lines of the
    // last load and not the whole text. The path is queued first, since the fake dialog answers
    // during the click.
    dialogs.files.push_back(kFrame);
    form.Button1->click();
    ASSERT_TRUE(test::waitForLoads(form));
    dialogs.files.push_back(kExample);
    form.Button1->click();
    ASSERT_TRUE(test::waitForLoads(form));
    const QString text = form.Memo1->toPlainText();

    // Nothing marked: the last load's sixteen lines, without its report line.
    form.Memo1->moveCursor(QTextCursor::End);
    // The cursor move before this was made without keeping the anchor, so no selection is left and
    // the button has to fall back on the lines of the last load.
    form.Button3->click();
    EXPECT_EQ(clipboard->text(), sixteenLines(form.Store));
    // The list must hold this one format and nothing else. Qt's own copying from a text editor
    // would offer text/html as well.
    EXPECT_EQ(formats(), QStringList{QStringLiteral("text/plain")});

    // Marked: exactly the marked text, by the button, by Ctrl+C and by Ctrl+X.
    mark(form, 0, 20);
    form.Button3->click();
    EXPECT_EQ(clipboard->text(), text.left(20));
    EXPECT_EQ(formats(), QStringList{QStringLiteral("text/plain")});
    // Empties the clipboard so that the next check cannot pass on the text the button has just put
    // there.
    clipboard->clear();
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), text.left(20));
    EXPECT_EQ(formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(form.Memo1->toPlainText(), text);
    // The mark from above is still in place after copying, so cutting takes the same 20 characters
    // and leaves the text from position 20 on.
    QTest::keyClick(form.Memo1, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(form.Memo1->toPlainText(), text.mid(20));
}

TEST(Desktop, TabMovesTheFocusAndNeverWritesIntoTheText) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    showActive(form);
    form.Memo1->setPlainText(QStringLiteral("10 GPRINT 1;"));
    form.Memo1->setFocus();
    // The walk starts in Memo1, so four Tabs go once round and end where they began.
    const QList<QWidget*> order{form.Button1, form.Button2, form.Button3, form.Memo1};
    for (QWidget* next : order) {
        // The key goes to whichever widget has the focus now, so each step builds on the one
        // before, and a wrong stop shows in the steps after it too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // Qt reports Shift+Tab as a key code of its own, Key_Backtab, with the Shift modifier still
    // set.
    QTest::keyClick(form.Memo1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.Button3);
    QTest::keyClick(form.Button3, Qt::Key_Tab);
    // By now Tab has been pressed in the text area and has also led into it; neither may have left
    // a tab character or replaced the text.
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("10 GPRINT 1;"));
}

TEST(Desktop, WindowLiesInsideTheAvailableArea) {
    struct Row {
        const char* what;
        QRect available;
        QSize frame;
        QPoint expected;
    };
    // The expected corner is half the spare room in each direction, rounded down, plus the area's
    // own origin: (1024 - 747) / 2 gives 138 and (768 - 507) / 2 gives 130. Where the window is
    // larger than the area, the origin itself is taken, as with y = 32 below the panel or x = 1280
    // on the second screen.
    const Row rows[] = {
        {"centred on 1024 x 768", {0, 0, 1024, 768}, {747, 507}, {138, 130}},
        {"framed window centred", {0, 0, 1280, 1024}, {757, 540}, {261, 242}},
        // Scale factor 2 on 1280 x 1024: a 640 x 512 area for a window larger than it.
        {"scale 2 on 1280 x 1024", {0, 0, 640, 512}, {757, 540}, {0, 0}},
        {"below a panel, too high", {0, 32, 1280, 480}, {757, 540}, {261, 32}},
        {"second screen, too wide", {1280, 0, 700, 900}, {757, 540}, {1280, 180}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QPoint at = placeInside(r.available, r.frame);
        EXPECT_EQ(at, r.expected);
        const QRect placed(at, r.frame);
        // The top-left corner, with the title bar, is always on the screen.
        EXPECT_TRUE(r.available.contains(placed.topLeft()));
        // The whole window can be asked to lie inside only if it fits in both directions;
        // otherwise the corner check above is all that can hold.
        if (r.frame.width() <= r.available.width() && r.frame.height() <= r.available.height()) {
            EXPECT_TRUE(r.available.contains(placed));
        }
    }

    // The window itself, already before the info message comes up over its place.
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    const QRect area = form.screen()->availableGeometry();
    // Nothing but the constructor has run at this point, so the window's place must already be set
    // there.
    EXPECT_EQ(form.pos(), placeInside(area, form.size()));
}

TEST(Desktop, CaptionsStayWholeWithALargeDesktopFont) {
    QFont desktop = QApplication::font();
    desktop.setResolveMask(QFont::AllPropertiesResolved);  // so that setting it back takes
    for (const qreal points : {15.0, 22.0}) {
        SCOPED_TRACE(points);
        // Starts from the usual font on each pass, so only the point size differs from it.
        QFont large = desktop;
        large.setPointSizeF(points);
        // Set before the form is built, so the buttons come into being under the large font, as
        // they would on such a desktop.
        QApplication::setFont(large);
        FakeDialogs dialogs;
        TForm1 form(dialogs);
        for (QPushButton* button : {form.Button1, form.Button2, form.Button3}) {
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_TRUE(captionFits(*button));
            // A caption's font may be made smaller to fit, but not larger than the desktop's.
            EXPECT_LE(button->font().pointSizeF(), points);
            // The buttons keep their fixed sizes of 121, 65 and 85 by 28 whatever the font is, so
            // it is the caption that has to give way.
            EXPECT_EQ(button->size(), QSize(button == form.Button1   ? 121
                                            : button == form.Button2 ? 65
                                                                     : 85,
                                            28));
        }
        // Back to the usual font: the captions get it back in full.
        QApplication::setFont(desktop);
        // Lets any work the font change has left in the event queue run before the buttons' fonts
        // are read.
        QCoreApplication::processEvents();
        for (QPushButton* button : {form.Button1, form.Button2, form.Button3}) {
            EXPECT_EQ(button->font().pointSizeF(), desktop.pointSizeF());
            EXPECT_TRUE(captionFits(*button));
        }
    }
}

TEST(Desktop, KeysRunTheCommands) {
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    showActive(form);
    // The keys below go to the text area, which has editing keys of its own, so this shows that
    // the commands are reached from inside the editor.
    form.Memo1->setFocus();
    dialogs.files.push_back(kExample);
    QTest::keyClick(form.Memo1, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(test::waitForLoads(form));
    EXPECT_EQ(dialogs.count("openFile"), 1);
    EXPECT_EQ(form.LastLines.size(), 16);
    QTest::keyClick(form.Memo1, Qt::Key_F1);
    // Two, because the window has already shown its info message once before F1 brings it up
    // again.
    EXPECT_EQ(dialogs.count("information"), 2);
    QTest::keyClick(form.Memo1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.count("saveFile"), 1);  // cancelled
    QTest::keyClick(form.Memo1, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form.isVisible());
}

// The caller owns the returned object, and the test wraps it in a unique_ptr. Paths become file:
// URLs, the form in which a file manager hands over dropped files.
QMimeData* urlData(const QStringList& files) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& f : files) {
        urls << QUrl::fromLocalFile(f);
    }
    data->setUrls(urls);
    return data;
}

// Sends a drag over `target` and the drop; true when the drop was accepted.
bool dropOn(QWidget* target, const QMimeData* data) {
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    // sendEvent delivers at once and does not take over the event, so both events can live on the
    // stack and `data` need only last until this function returns.
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Runs what the drop handler may have put off to the event loop before the caller looks at the
    // window.
    QCoreApplication::processEvents();
    return enter.isAccepted() && drop.isAccepted();
}

TEST(Desktop, DroppedFilesLoadInOrderAndTextStillInserts) {
    // An umlaut in the name: file names are UTF-8 under the C locale too.
    const QString dir = QString::fromStdString(test::scratchDir("drop"));
    const QString umlaut = dir + QStringLiteral("/Grafik ä.pcx");
    ASSERT_TRUE(QFile::copy(kExample, umlaut));

    FakeDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    const QString typed = QStringLiteral("getippt\n");
    form.Memo1->setPlainText(typed);

    // Onto the text area: both files loaded, in order, and no URL in the text.
    std::unique_ptr<QMimeData> two(urlData({kFrame, umlaut}));
    EXPECT_TRUE(dropOn(form.Memo1->viewport(), two.get()));
    ASSERT_TRUE(test::waitForLoads(form));
    QString text = form.Memo1->toPlainText();
    EXPECT_TRUE(text.startsWith(typed));
    EXPECT_FALSE(text.contains(QStringLiteral("file:")));
    // This report text appears once for each picture loaded, so counting it counts the successful
    // loads.
    EXPECT_EQ(text.count(QStringLiteral("v5 Byte/Z.30")), 2);
    // One typed line plus 17 lines for each of the two pictures, sixteen program lines and the
    // report line. The text does not end in a line feed, or the split would give one piece more.
    EXPECT_EQ(text.split('\n').size(), 1 + 34);
    // The store keeps the name as bytes in the file system's encoding. Decoding it the way Qt does
    // brings the umlaut back, and the name is that of the last file dropped.
    EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(form.Store.FileName)), umlaut);
    EXPECT_EQ(dialogs.count("error"), 0);

    // Onto the preview, which passes it to the window; a missing file is reported and the
    // next one still loads.
    std::unique_ptr<QMimeData> withMissing(urlData({dir + "/fehlt.pcx", kExample}));
    EXPECT_TRUE(dropOn(form.PaintBox1, withMissing.get()));
    ASSERT_TRUE(test::waitForLoads(form));
    EXPECT_EQ(dialogs.count("error"), 1);
    EXPECT_TRUE(dialogs.calls.back().text.contains(dir + "/fehlt.pcx"));
    // Two loads from the first drop and one from this one; the missing file has added no report.
    EXPECT_EQ(form.Memo1->toPlainText().count(QStringLiteral("v5 Byte/Z.30")), 3);
    EXPECT_EQ(form.Store.FileName, kExample.toStdString());

    // Plain text dropped into the text area is inserted as usual; a web link is no file.
    text = form.Memo1->toPlainText();
    QMimeData words;
    words.setText(QStringLiteral("REM "));
    EXPECT_TRUE(dropOn(form.Memo1->viewport(), &words));
    // Four characters more for "REM ". Only the length is compared, since the words go in at the
    // point of the drop.
    EXPECT_EQ(form.Memo1->toPlainText().size(), text.size() + 4);
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.org/bild.pcx"))});
    // Whether the link is accepted is left open; what counts is that no further picture is loaded.
    dropOn(form.PaintBox1, &link);
    ASSERT_TRUE(test::waitForLoads(form));
    EXPECT_EQ(form.Memo1->toPlainText().count(QStringLiteral("v5 Byte/Z.30")), 3);
}

TEST(Desktop, LoadsAskedForDuringALoadWaitTheirTurn) {
    const QString dir = QString::fromStdString(test::scratchDir("queue"));
    FakeDialogs dialogs;
    TForm1 form(dialogs);
    // The second and third are asked for while the first is being read.
    form.loadFile(kFrame);
    form.loadFile(dir + "/fehlt.pcx");
    dialogs.files.push_back(kExample);
    form.Button1->click();
    // All three requests have returned, yet nothing is in the text: results arrive once the event
    // loop runs, which waitForLoads does.
    EXPECT_TRUE(form.Loads->busy());
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
    ASSERT_TRUE(test::waitForLoads(form));

    // In the order asked for: the frame, the message, the example.
    FakeDialogs single;
    // A second window loads the frame alone and so supplies the text that the first window must
    // begin with. It has its own dialogs, so its messages do not mix with those counted below.
    TForm1 frame(single);
    frame.loadFile(kFrame);
    ASSERT_TRUE(test::waitForLoads(frame));
    const QString text = form.Memo1->toPlainText();
    // The example's report line must follow directly on the frame's text, so the missing file in
    // between has left no line behind.
    EXPECT_TRUE(text.startsWith(frame.Memo1->toPlainText() + "\nv5 Byte/Z.30\n"))
        << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("v5 Byte/Z.30")), 2);
    EXPECT_EQ(form.Store.FileName, kExample.toStdString());
    ASSERT_EQ(dialogs.count("error"), 1);
    // The error is the last call recorded, after the open dialog, although the missing file was
    // asked for before that dialog came up.
    EXPECT_TRUE(dialogs.calls.back().text.contains(dir + "/fehlt.pcx"));
}

TEST(Desktop, FilesOnTheCommandLineLoadAfterTheInfo) {
    const QString dir = QString::fromStdString(test::scratchDir("cmdline"));
    QFile::copy(kExample, dir + "/-bild.pcx");
    // The current folder belongs to the whole process. It is put back right after the call and
    // before the assertion below, which would leave the test on failure.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir);
    const QStringList files =
        readCall({QStringLiteral("tamrilo"), kFrame, QStringLiteral("fehlt.pcx"),
                  QStringLiteral("--"), QStringLiteral("-bild.pcx")})
            .files;
    QDir::setCurrent(previous);
    // Relative names become absolute, so that later messages and the save dialog name the
    // right folder.
    ASSERT_EQ(files, (QStringList{kFrame, dir + "/fehlt.pcx", dir + "/-bild.pcx"}));

    FakeDialogs dialogs;
    TForm1 form(dialogs);
    loadLater(form, files);
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());  // not before the event loop runs
    EXPECT_FALSE(form.Loads->busy());
    ASSERT_TRUE(test::waitForLoads(form));
    EXPECT_EQ(form.Memo1->toPlainText().count(QStringLiteral("v5 Byte/Z.30")), 2);
    ASSERT_EQ(dialogs.count("error"), 1);
    EXPECT_EQ(dialogs.calls[0].kind, QStringLiteral("information"));  // the info came first
    EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(form.Store.FileName)),
              dir + "/-bild.pcx");
}

TEST(Desktop, SaveWritesTheLinesWithTheChosenLineEnds) {
    const QString dir = QString::fromStdString(test::scratchDir("save"));
    const QString picture = dir + "/Grafik.pcx";
    ASSERT_TRUE(QFile::copy(kExample, picture));
    FakeDialogs dialogs;
    TForm1 form(dialogs);

    // Before any load and with nothing marked there is nothing to save.
    form.Save->run();
    EXPECT_EQ(dialogs.count("saveFile"), 0);
    EXPECT_EQ(dialogs.calls.back().kind, QStringLiteral("information"));

    dialogs.files.push_back(picture);
    form.Button1->click();
    ASSERT_TRUE(test::waitForLoads(form));
    const QString text = form.Memo1->toPlainText();
    const QString lines = sixteenLines(form.Store);

    // Nothing marked: the sixteen lines, LF, under the picture's name with ".bas".
    dialogs.saves.push_back({dir + "/Grafik.bas", SaveCommand::kLfFilter});
    form.Save->run();
    EXPECT_EQ(dialogs.calls.back().text, dir + "/Grafik.bas");  // proposed
    // Both line-end choices are offered in one filter string, with ";;" between them as
    // QFileDialog expects.
    EXPECT_EQ(dialogs.saveFilter, SaveCommand::kLfFilter + ";;" + SaveCommand::kCrLfFilter);
    EXPECT_EQ(dialogs.saveSelected, SaveCommand::kLfFilter);
    // Compared as bytes, so a converted line end or a missing last line feed would show.
    EXPECT_EQ(fileBytes(dir + "/Grafik.bas"), lines.toUtf8());

    // Marked text with CR LF, over the earlier file (the dialog has asked); the choice of
    // line ends is offered again next time.
    mark(form, 13, 40);
    dialogs.saves.push_back({dir + "/Grafik.bas", SaveCommand::kCrLfFilter});
    form.Save->run();
    // Positions 13 to 40 are 27 characters. The save ends marked text with a line end, so a line
    // feed is added here before all of them are turned into CR LF.
    QString crlf = text.mid(13, 27) + QLatin1Char('\n');
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    EXPECT_EQ(fileBytes(dir + "/Grafik.bas"), crlf.toUtf8());
    dialogs.saves.push_back({});  // cancelled
    form.Save->run();
    // The cancelled dialog still opened with CR LF selected, the choice of the save before it.
    EXPECT_EQ(dialogs.saveSelected, SaveCommand::kCrLfFilter);

    // Only the picture and the saved file are there, so saving twice has left no helper file
    // behind, not even a hidden one.
    EXPECT_EQ(entries(dir), (QStringList{"Grafik.bas", "Grafik.pcx"}));
    EXPECT_EQ(form.Memo1->toPlainText(), text);
    EXPECT_EQ(dialogs.count("error"), 0);
}

TEST(Desktop, FailedSaveTellsWhyAndLeavesEverythingAsItWas) {
    const QString dir = QString::fromStdString(test::scratchDir("save-fail"));
    const QString earlier = dir + "/frueher.bas";
    QFile::copy(kFrame, earlier);
    QDir(dir).mkdir(QStringLiteral("Verzeichnis.bas"));
    QDir(dir).mkdir(QStringLiteral("nur-lesen"));
    ::chmod(QFile::encodeName(dir + "/nur-lesen").constData(), 0555);
    // Taken after all the folders and files are set up; each failed save must leave exactly this
    // list.
    const QStringList before = entries(dir);

    struct Row {
        const char* what;
        QString path;
        QString reason;
        // Either step may be empty. Calling an empty std::function throws, so both are tested
        // before use.
        std::function<void()> arrange, restore;
    };
    // The size limit stands in for a full disk: the write fails half-way.
    rlimit savedLimit{};
    ::getrlimit(RLIMIT_FSIZE, &savedLimit);
    const Row rows[] = {
        {"a folder of that name",
         dir + "/Verzeichnis.bas",
         QString::fromStdString(systemReason(EISDIR)),
         {},
         {}},
        {"a file as folder",
         earlier + "/x.bas",
         QString::fromStdString(systemReason(ENOTDIR)),
         {},
         {}},
        // Root may write anywhere: the save runs as the user nobody then.
        {"a read-only folder", dir + "/nur-lesen/x.bas",
         QString::fromStdString(systemReason(EACCES)),
         [] {
             // Permission bits do not hold root back, so without this the save into the read-only
             // folder would succeed when the tests run as root.
             if (::geteuid() == 0) {
                 ASSERT_EQ(::seteuid(65534), 0);
             }
         },
         [] {
             // Asks for the real user, which is still root, while the effective one is now 65534.
             // That is also why going back to 0 is allowed.
             if (::getuid() == 0) {
                 ASSERT_EQ(::seteuid(0), 0);
             }
         }},
        {"the disk full while writing an earlier file", earlier,
         QString::fromStdString(systemReason(EFBIG)),
         [&] {
             // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail
             // with EFBIG instead.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = savedLimit;
             // Lowers the soft limit to 100 bytes, less than the sixteen lines need. The hard
             // limit stays as it was, so the old value can be set again without special rights.
             small.rlim_cur = 100;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] { ::setrlimit(RLIMIT_FSIZE, &savedLimit); }},
    };
    const QByteArray earlierBytes = fileBytes(earlier);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FakeDialogs dialogs;
        TForm1 form(dialogs);
        // The picture is loaded before arrange() runs, so the changed user or the size limit meets
        // the save and not the load.
        dialogs.files.push_back(kExample);
        form.Button1->click();
        ASSERT_TRUE(test::waitForLoads(form));
        const QString text = form.Memo1->toPlainText();
        dialogs.saves.push_back({r.path, SaveCommand::kLfFilter});
        if (r.arrange) {
            r.arrange();
        }
        form.Save->run();
        // Undone before the first assertion after the save: a failed ASSERT leaves the test at
        // once and would otherwise carry the user or the limit into later tests.
        if (r.restore) {
            r.restore();
        }
        ASSERT_EQ(dialogs.count("error"), 1) << fileBytes(r.path).size();
        const QString& message = dialogs.calls.back().text;
        EXPECT_TRUE(message.startsWith(QStringLiteral("Die Datei „") + r.path +
                                       QStringLiteral("“ kann nicht geschrieben werden:\n")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(r.reason)) << message.toStdString();
        // No half-written or temporary file may be left beside the target.
        EXPECT_EQ(entries(dir), before);
        EXPECT_TRUE(entries(dir + "/nur-lesen").isEmpty());
        EXPECT_TRUE(entries(dir + "/Verzeichnis.bas").isEmpty());
        // Holds in the size-limit case too, where the write over this very file breaks off part
        // way.
        EXPECT_EQ(fileBytes(earlier), earlierBytes);
        EXPECT_EQ(form.Memo1->toPlainText(), text);
    }
}

// The real save dialog, answered by a timer as a user would: it proposes the name, and asks
// in German before it lets an existing file be replaced.
TEST(Desktop, RealSaveDialogAsksBeforeReplacing) {
    const QString dir = QString::fromStdString(test::scratchDir("save-real"));
    const QString picture = dir + "/bild.pcx";
    ASSERT_TRUE(QFile::copy(kExample, picture));
    // An existing file under the name that will be proposed is what makes the dialog ask.
    QFile old(dir + "/bild.bas");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt\n");
    old.close();

    QtDialogs dialogs;
    QString proposed;
    QString question;
    QStringList buttons;
    test::DialogAnswerer user([&](QWidget* top) {
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            // The question about replacing is told from other message boxes by its parent, the
            // file dialog. The others are answered with OK below.
            if (box->parentWidget() && qobject_cast<QFileDialog*>(box->parentWidget())) {
                question = box->text();
                for (QAbstractButton* b : box->buttons()) {
                    buttons << b->text();
                }
                box->button(QMessageBox::Yes)->click();
            } else {
                box->button(QMessageBox::Ok)->click();
            }
        } else if (auto* dialog = qobject_cast<QFileDialog*>(top)) {
            // This is the object name of the name field in Qt's own file dialog; a native system
            // dialog has no such child, and the assertion would then fail.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            if (dialog->acceptMode() == QFileDialog::AcceptSave) {
                if (proposed.isEmpty()) {  // once: then its question is up
                    proposed = name->text();
                    // Queued, because accept() opens the replace question and waits in it. This
                    // way the callback returns first and can be called again to answer that
                    // question. The call goes by name since accept() is protected in QFileDialog.
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                }
            } else {
                name->setText(picture);
                // Called directly: an existing file is opened without a further question.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        }
    });
    TForm1 form(dialogs);
    form.show();
    form.Button1->click();
    ASSERT_TRUE(test::waitForLoads(form));
    // Blocks until the dialog is closed; the answerer acts from within the dialog's own event
    // loop.
    form.Save->run();
    user.stop();
    // The picture's name with the ending changed, and without the folder, as the dialog shows it
    // in its name field.
    EXPECT_EQ(proposed, QStringLiteral("bild.bas"));
    EXPECT_TRUE(question.contains(QStringLiteral("existiert bereits"))) << question.toStdString();
    // Mnemonic marks are taken out first, so "&Ja" is found as "Ja".
    EXPECT_TRUE(buttons.join(' ').remove('&').contains(QStringLiteral("Ja")));
    EXPECT_EQ(fileBytes(dir + "/bild.bas"), sixteenLines(form.Store).toUtf8());
    EXPECT_EQ(entries(dir), (QStringList{"bild.bas", "bild.pcx"}));
}

}  // namespace
}  // namespace tamrilo
